/**
 * @file core.h
 * @brief Core records and storage: record lifecycle, the allocation stack and its allocators,
 *        the error state and argument checks, result preparation, matrix records, the overflow
 *        guard, point and control-point arithmetic, vector primitives, small geometric records,
 *        distances, record access, copy, predicates and representation changes.
 *
 * Every routine that returns a short status gives 0 on success and 1 on failure with NERR set
 * (code and reporting name), unless its comment says otherwise. The allocators return null
 * after an allocation failure (error 15 under their own upper-case name). Counts are highest
 * indices: n means the n + 1 elements 0..n.
 */
#ifndef KNOTWORK_CORE_H
#define KNOTWORK_CORE_H

#include "types.h"

KW_BEGIN_DECLS

/* ==== Records and their lifecycle ===================================== */

/* Set a record empty (null parts, degrees -1). */
/**
 * @brief Set a curve record empty (no parts, degree -1) before it receives a result.
 *
 * Set a record empty (null parts, degrees -1).
 * @param[out]     curve  the record; its parts are forgotten, not released; not null.
 */
KW_API void U_inicur(Curve *curve);
/**
 * @brief Set a surface record empty (no parts, degree -1) before it receives a result.
 *
 * Set a record empty (null parts, degrees -1).
 * @param[out]     surface  the record; its parts are forgotten, not released; not null.
 */
KW_API void U_inisur(Surface *surface);
/**
 * @brief Set a curve function record empty (no parts, degree -1) before it receives a result.
 *
 * Set a record empty (null parts, degrees -1).
 * @param[out]     function  the record; its parts are forgotten, not released; not null.
 */
KW_API void U_inicfn(CurveFunction *function);
/**
 * @brief Set a surface function record empty (no parts, degree -1) before it receives a result.
 *
 * Set a record empty (null parts, degrees -1).
 * @param[out]     function  the record; its parts are forgotten, not released; not null.
 */
KW_API void U_inisfn(SurfaceFunction *function);
/**
 * @brief Set a closest-point cache empty before its first nearest-point query.
 *
 * Set a closest-point cache empty (counts -1, pointers null).
 * @param[out]     cache  the cache; counts -1, pointers null; not null.
 */
KW_API void U_inigcp(ClosestPointCache *cache);

/* Join parts into a record; nothing is allocated or copied. */
/**
 * @brief Join an array and its highest index into a KnotVector record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     knots  the record; not null.
 * @param[in]      U      the caller's m + 1 knots; not null.
 * @param[in]      m      the highest knot index.
 */
KW_API void U_makknt(KnotVector *knots, double *U, long m);
/**
 * @brief Join an array into a ControlPolygon record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     polygon  the record; not null.
 * @param[in]      Pw       the caller's control points (not copied); not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 */
KW_API void U_makpl1(ControlPolygon *polygon, ControlPoint *Pw, long n);
/**
 * @brief Join row pointers into a ControlNet record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     net  the record; not null.
 * @param[in]      Pw   the caller's control points (not copied); not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      m    the highest second index (or knot index): m + 1 elements.
 */
KW_API void U_maknt1(ControlNet *net, ControlPoint **Pw, long n, long m);
/**
 * @brief Join an array into a CoefficientVector record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     vector  the record; not null.
 * @param[in]      f       the caller's coefficients (not copied); not null.
 * @param[in]      n       the highest index: n + 1 elements, n >= 0.
 */
KW_API void U_makcvl(CoefficientVector *vector, double *f, long n);
/**
 * @brief Join rows into a CoefficientNet record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     net  the record; not null.
 * @param[in]      f    the caller's coefficients (not copied); not null.
 * @param[in]      n    the highest index: n + 1 elements, n >= 0.
 * @param[in]      m    the highest second index (or knot index): m + 1 elements.
 */
KW_API void U_maksvl(CoefficientNet *net, double **f, long n, long m);
/**
 * @brief Join a polygon, a degree and a knot vector into a Curve record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     curve    the record; not null.
 * @param[in]      polygon  the polygon record; not null.
 * @param[in]      p        the degree.
 * @param[in]      knots    the knot-vector record; not null.
 */
KW_API void U_makcu1(Curve *curve, ControlPolygon *polygon, short p, KnotVector *knots);
/**
 * @brief Join a net, degrees and knot vectors into a Surface record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     surface  the record; not null.
 * @param[in]      net      the net record; not null.
 * @param[in]      p        the degree in u.
 * @param[in]      q        the degree in v.
 * @param[in]      uknots   the u knot-vector record; not null.
 * @param[in]      vknots   the v knot-vector record; not null.
 */
KW_API void U_maksu1(Surface *surface, ControlNet *net, short p, short q, KnotVector *uknots,
                     KnotVector *vknots);
/**
 * @brief Join coefficients, a degree and knots into a CurveFunction record (nothing copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     function  the record; not null.
 * @param[in]      vector    the coefficient record; not null.
 * @param[in]      p         the degree.
 * @param[in]      knots     the knot-vector record; not null.
 */
KW_API void U_makcf1(CurveFunction *function, CoefficientVector *vector, short p,
                     KnotVector *knots);
/**
 * @brief Join a coefficient net, degrees and knots into a SurfaceFunction record (nothing
 *        copied).
 *
 * Join parts into a record; nothing is allocated or copied.
 * @param[out]     function  the record; not null.
 * @param[in]      net       the coefficient-net record; not null.
 * @param[in]      p         the degree in u.
 * @param[in]      q         the degree in v.
 * @param[in]      uknots    the u knot-vector record; not null.
 * @param[in]      vknots    the v knot-vector record; not null.
 */
KW_API void U_maksf1(SurfaceFunction *function, CoefficientNet *net, short p, short q,
                     KnotVector *uknots, KnotVector *vknots);

/* Build a record over the caller's arrays (part records on the stack);
 * 0, or 1 after an allocation failure (error 15). */
/**
 * @brief Build a curve from the caller's control points and knots (build a NURBS curve).
 *
 * Build a record over the caller's arrays (part records on the stack); 0, or 1 after an
 * allocation failure (error 15).
 * @param[out]     curve  the curve; its part records are made on the stack; not null.
 * @param[in]      Pw     the caller's control points (not copied); not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      p      the degree; the record is valid when m = n + p + 1.
 * @param[in]      U      the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETPOS": out of memory (reported by the allocator).
 */
KW_API short U_makcu2(Curve *curve, ControlPoint *Pw, long n, short p, double *U, long m,
                      AllocationStack *stack);
/**
 * @brief Build a surface from the caller's control net and knots (build a NURBS surface).
 *
 * Build a record over the caller's arrays (part records on the stack); 0, or 1 after an
 * allocation failure (error 15).
 * @param[out]     surface  the surface; its part records are made on the stack; not null.
 * @param[in]      Pw       the caller's n + 1 rows of m + 1 control points (not copied); not
 *                          null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[in]      p        the degree in u.
 * @param[in]      q        the degree in v.
 * @param[in]      U        the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      V        the caller's v knots, mv + 1 of them (not copied); not null.
 * @param[in]      mu       the highest u-knot index: mu + 1 knots.
 * @param[in]      mv       the highest v-knot index: mv + 1 knots.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETNES": out of memory (reported by the allocator).
 */
KW_API short U_maksu2(Surface *surface, ControlPoint **Pw, long n, long m, short p, short q,
                      double *U, double *V, long mu, long mv, AllocationStack *stack);
/**
 * @brief Build a curve function from the caller's coefficients and knots.
 *
 * Build a record over the caller's arrays (part records on the stack); 0, or 1 after an
 * allocation failure (error 15).
 * @param[out]     function  the function; its part records are made on the stack; not null.
 * @param[in]      f         the caller's coefficients (not copied); not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      p         the degree.
 * @param[in]      U         the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCVL", "S_GETKNS": out of memory (reported by the allocator).
 */
KW_API short U_makcf2(CurveFunction *function, double *f, long n, short p, double *U, long m,
                      AllocationStack *stack);
/**
 * @brief Build a surface function from the caller's coefficient rows and knots.
 *
 * Build a record over the caller's arrays (part records on the stack); 0, or 1 after an
 * allocation failure (error 15).
 * @param[out]     function  the function; its part records are made on the stack; not null.
 * @param[in]      f         the caller's coefficients (not copied); not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      p         the degree in u.
 * @param[in]      q         the degree in v.
 * @param[in]      U         the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      V         the caller's v knots, mv + 1 of them (not copied); not null.
 * @param[in]      mu        the highest u-knot index: mu + 1 knots.
 * @param[in]      mv        the highest v-knot index: mv + 1 knots.
 * @param[in,out]  stack     the caller's stack (cleared with N_inurbs); results are allocated
 *                           on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETSVL": out of memory (reported by the allocator).
 */
KW_API short U_maksf2(SurfaceFunction *function, double **f, long n, long m, short p, short q,
                      double *U, double *V, long mu, long mv, AllocationStack *stack);
/* Build polygons, nets and records whose control points are made on the
 * stack from coordinate arrays (stored as given, already weighted). */
/**
 * @brief Build a control polygon from coordinate arrays (control points made on the stack).
 *
 * Build polygons, nets and records whose control points are made on the stack from coordinate
 * arrays (stored as given, already weighted).
 * @param[out]     polygon  the record; not null.
 * @param[in]      wx       the weighted x coordinates; not null.
 * @param[in]      wy       the weighted y coordinates; not null.
 * @param[in]      wz       the weighted z coordinates; not null.
 * @param[in]      w        the weights (KW_ABSENT_W for non-rational points); not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCPA": out of memory (reported by the allocator).
 */
KW_API short U_makpl2(ControlPolygon *polygon, double *wx, double *wy, double *wz, double *w,
                      long n, AllocationStack *stack);
/**
 * @brief Build a control net from coordinate arrays (control points made on the stack).
 *
 * Build polygons, nets and records whose control points are made on the stack from coordinate
 * arrays (stored as given, already weighted).
 * @param[out]     net    the record; not null.
 * @param[in]      wx     the weighted x coordinates; not null.
 * @param[in]      wy     the weighted y coordinates; not null.
 * @param[in]      wz     the weighted z coordinates; not null.
 * @param[in]      w      the weights (KW_ABSENT_W for non-rational points); not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCPM": out of memory (reported by the allocator).
 */
KW_API short U_maknt2(ControlNet *net, double **wx, double **wy, double **wz, double **w, long n,
                      long m, AllocationStack *stack);
/**
 * @brief Build a curve from coordinate arrays and knots (control points made on the stack).
 *
 * Build polygons, nets and records whose control points are made on the stack from coordinate
 * arrays (stored as given, already weighted).
 * @param[out]     curve  the curve; not null.
 * @param[in]      wx     the weighted x coordinates; not null.
 * @param[in]      wy     the weighted y coordinates; not null.
 * @param[in]      wz     the weighted z coordinates; not null.
 * @param[in]      w      the weights (KW_ABSENT_W for non-rational points); not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      p      the degree.
 * @param[in]      U      the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCPA": out of memory (reported by the allocator);
 *   - the errors of U_makcu2, passed on unchanged.
 */
KW_API short U_makcu3(Curve *curve, double *wx, double *wy, double *wz, double *w, long n,
                      short p, double *U, long m, AllocationStack *stack);
/**
 * @brief Build a surface from coordinate arrays and knots (control points made on the stack).
 *
 * Build polygons, nets and records whose control points are made on the stack from coordinate
 * arrays (stored as given, already weighted).
 * @param[out]     surface  the surface; not null.
 * @param[in]      wx       the weighted x coordinates; not null.
 * @param[in]      wy       the weighted y coordinates; not null.
 * @param[in]      wz       the weighted z coordinates; not null.
 * @param[in]      w        the weights (KW_ABSENT_W for non-rational points); not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[in]      p        the degree in u.
 * @param[in]      q        the degree in v.
 * @param[in]      U        the caller's (u) knots, m + 1 of them (not copied); not null.
 * @param[in]      V        the caller's v knots, mv + 1 of them (not copied); not null.
 * @param[in]      mu       the highest u-knot index: mu + 1 knots.
 * @param[in]      mv       the highest v-knot index: mv + 1 knots.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCPM": out of memory (reported by the allocator);
 *   - the errors of U_maksu2, passed on unchanged.
 */
KW_API short U_maksu3(Surface *surface, double **wx, double **wy, double **wz, double **w,
                      long n, long m, short p, short q, double *U, double *V, long mu, long mv,
                      AllocationStack *stack);
/* Power forms over the caller's coefficients on [a, b] (and [c, d]). */
/**
 * @brief Build a power-form curve over the caller's coefficients on [a, b].
 *
 * Power forms over the caller's coefficients on [a, b] (and [c, d]).
 * @param[out]     curve  the power-form curve; its two knots are stored on the stack; not null.
 * @param[in]      Pw     the caller's n + 1 homogeneous power coefficients (not copied); not
 *                        null.
 * @param[in]      n      the highest coefficient index (the degree), n >= 0.
 * @param[in]      a      the start of the interval.
 * @param[in]      b      the end of the interval, b > a.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETPOS", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short U_makcpl(Curve *curve, ControlPoint *Pw, long n, double a, double b,
                      AllocationStack *stack);
/**
 * @brief Build a power-form surface over the caller's coefficients on [a, b] x [c, d].
 *
 * Power forms over the caller's coefficients on [a, b] (and [c, d]).
 * @param[out]     surface  the power-form surface; its knots are stored on the stack; not null.
 * @param[in]      Pw       the caller's (n + 1) x (m + 1) homogeneous power coefficients (not
 *                          copied); not null.
 * @param[in]      n        the highest u coefficient index, n >= 0.
 * @param[in]      m        the highest v coefficient index, m >= 0.
 * @param[in]      a        the start of the u interval.
 * @param[in]      b        the end of the u interval, b > a.
 * @param[in]      c        the start of the v interval.
 * @param[in]      d        the end of the v interval, d > c.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETNES", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API short U_makspl(Surface *surface, ControlPoint **Pw, long n, long m, double a, double b,
                      double c, double d, AllocationStack *stack);

/* Allocate the storage of a caller's record on the stack; 0 or 1. */
/**
 * @brief Allocate the storage of a curve record on a stack.
 *
 * Allocate the storage of a caller's record on the stack; 0 or 1.
 * @param[out]     curve  the record; its previous parts are not released; unchanged on failure;
 *                        not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNT", "S_GETPOL": out of memory (reported by the allocator).
 */
KW_API short U_getcur(Curve *curve, long n, short p, long m, AllocationStack *stack);
/**
 * @brief Allocate the storage of a surface record on a stack.
 *
 * Allocate the storage of a caller's record on the stack; 0 or 1.
 * @param[out]     surface  the record; its previous parts are not released; unchanged on
 *                          failure; not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[in]      p        the degree in u, 1..DMAX.
 * @param[in]      q        the degree in v, 1..DMAX.
 * @param[in]      mu       the highest u-knot index: mu + 1 knots.
 * @param[in]      mv       the highest v-knot index: mv + 1 knots.
 * @param[in,out]  stack    the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNT", "S_GETNET": out of memory (reported by the allocator).
 */
KW_API short U_getsur(Surface *surface, long n, long m, short p, short q, long mu, long mv,
                      AllocationStack *stack);
/**
 * @brief Allocate the storage of a curve function record on a stack.
 *
 * Allocate the storage of a caller's record on the stack; 0 or 1.
 * @param[out]     function  the record; its previous parts are not released; unchanged on
 *                           failure; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      p         the degree, 1..DMAX.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in,out]  stack     the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETCVS", "S_GETKNT": out of memory (reported by the allocator).
 */
KW_API short U_getcfn(CurveFunction *function, long n, short p, long m, AllocationStack *stack);
/**
 * @brief Allocate the storage of a surface function record on a stack.
 *
 * Allocate the storage of a caller's record on the stack; 0 or 1.
 * @param[out]     function  the record; its previous parts are not released; unchanged on
 *                           failure; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      p         the degree in u, 1..DMAX.
 * @param[in]      q         the degree in v, 1..DMAX.
 * @param[in]      mu        the highest u-knot index: mu + 1 knots.
 * @param[in]      mv        the highest v-knot index: mv + 1 knots.
 * @param[in,out]  stack     the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETKNT", "S_GETSVS": out of memory (reported by the allocator).
 */
KW_API short U_getsfn(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                      long mv, AllocationStack *stack);

/* Set the logical sizes of a record; storage and contents stay. */
/**
 * @brief Set the sizes and degree of a curve record that already has storage.
 *
 * Set the logical sizes of a record; storage and contents stay.
 * @param[in,out]  curve  the record; its storage must hold the sizes (not tested); not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 */
KW_API void U_defcur(Curve *curve, long n, short p, long m);
/**
 * @brief Set the sizes and degree of a surface record that already has storage.
 *
 * Set the logical sizes of a record; storage and contents stay.
 * @param[in,out]  surface  the record; its storage must hold the sizes (not tested); not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[in]      p        the degree in u, 1..DMAX.
 * @param[in]      q        the degree in v, 1..DMAX.
 * @param[in]      mu       the highest u-knot index: mu + 1 knots.
 * @param[in]      mv       the highest v-knot index: mv + 1 knots.
 */
KW_API void U_defsur(Surface *surface, long n, long m, short p, short q, long mu, long mv);
/**
 * @brief Set the sizes and degree of a curve function record that already has storage.
 *
 * Set the logical sizes of a record; storage and contents stay.
 * @param[in,out]  function  the record; its storage must hold the sizes (not tested); not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      p         the degree, 1..DMAX.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 */
KW_API void U_defcfn(CurveFunction *function, long n, short p, long m);
/**
 * @brief Set the sizes and degree of a surface function record that already has storage.
 *
 * Set the logical sizes of a record; storage and contents stay.
 * @param[in,out]  function  the record; its storage must hold the sizes (not tested); not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      p         the degree in u, 1..DMAX.
 * @param[in]      q         the degree in v, 1..DMAX.
 * @param[in]      mu        the highest u-knot index: mu + 1 knots.
 * @param[in]      mv        the highest v-knot index: mv + 1 knots.
 */
KW_API void U_defsfn(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                     long mv);
/**
 * @brief Set the highest index of a KnotVector that already has storage.
 *
 * Set the logical sizes of a record; storage and contents stay.
 * @param[in,out]  knots  the record; its array must hold m + 1 knots (not tested); not null.
 * @param[in]      m      the new highest knot index.
 */
KW_API void U_defknt(KnotVector *knots, long m);

/* ==== Allocation stack and allocators ================================= */

/**
 * @brief Clear an allocation stack before first use (forgets blocks, frees nothing).
 *
 * Clear a stack (forgets, does not free).
 * @param[out]     stack  the stack; every list head becomes null; not null.
 */
KW_API void N_inurbs(AllocationStack *stack);
/**
 * @brief Release every block recorded on an allocation stack (free all results).
 *
 * Release every block recorded on a stack, lists in order.
 * @param[in,out]  stack  the stack; cleared afterwards and usable again; not null.
 */
KW_API void N_enurbs(AllocationStack *stack);
/**
 * @brief Print the blocks recorded on a stack, list by list, on standard output.
 *
 * Print the number of blocks per list on standard output.
 * @param[in]      stack  the stack; not null.
 */
KW_API void U_shwstk(AllocationStack *stack);

/* Blocks of n+1 elements; null after error 15. */
/**
 * @brief Allocate an array of n + 1 shorts on a stack.
 *
 * Blocks of n+1 elements; null after error 15.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETF1D": out of memory.
 */
KW_API short *S_getf1d(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 longs on a stack.
 *
 * Blocks of n+1 elements; null after error 15.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETI1D": out of memory.
 */
KW_API long *S_geti1d(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 doubles on a stack.
 *
 * Blocks of n+1 elements; null after error 15.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETR1D": out of memory.
 */
KW_API double *S_getr1d(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 Points on a stack.
 *
 * Blocks of n+1 elements; null after error 15.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETP1D": out of memory.
 */
KW_API Point *S_getp1d(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 ControlPoints on a stack.
 *
 * Blocks of n+1 elements; null after error 15.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETC1D": out of memory.
 */
KW_API ControlPoint *S_getc1d(long n, AllocationStack *stack);
/* Arrays of n+1 pointers (entries unset). */
/**
 * @brief Allocate an array of n + 1 pointers to shorts on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETF1P": out of memory.
 */
KW_API short **S_getf1p(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to longs on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETI1P": out of memory.
 */
KW_API long **S_geti1p(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to doubles on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETR1P": out of memory.
 */
KW_API double **S_getr1p(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to Points on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETP1P": out of memory.
 */
KW_API Point **S_getp1p(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to ControlPoints on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETC1P": out of memory.
 */
KW_API ControlPoint **S_getc1p(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to arrays of pointers to doubles on a stack
 *        (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETR12": out of memory.
 */
KW_API double ***S_getr12(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 Curve pointers on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETCUA": out of memory.
 */
KW_API Curve **S_getcua(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to arrays of Curve pointers on a stack (entries
 *        unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETCUB": out of memory.
 */
KW_API Curve ***S_getcub(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 pointers to 2-D arrays of Curve pointers on a stack
 *        (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETCUC": out of memory.
 */
KW_API Curve ****S_getcuc(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 Surface pointers on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETSUA": out of memory.
 */
KW_API Surface **S_getsua(long n, AllocationStack *stack);
/**
 * @brief Allocate an array of n + 1 KnotVector pointers on a stack (entries unset).
 *
 * Arrays of n+1 pointers (entries unset).
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETKPA": out of memory.
 */
KW_API KnotVector **S_getkpa(long n, AllocationStack *stack);
/* 2-D arrays [0..n][0..m]: a row array over one element block. */
/**
 * @brief Allocate a 2-D array [0..n][0..m] of shorts on a stack (row pointers over one block).
 *
 * 2-D arrays [0..n][0..m]: a row array over one element block.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETF2D": out of memory.
 */
KW_API short **S_getf2d(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of longs on a stack (row pointers over one block).
 *
 * 2-D arrays [0..n][0..m]: a row array over one element block.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETI2D": out of memory.
 */
KW_API long **S_geti2d(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of doubles on a stack (row pointers over one block).
 *
 * 2-D arrays [0..n][0..m]: a row array over one element block.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETR2D": out of memory.
 */
KW_API double **S_getr2d(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of Points on a stack (row pointers over one block).
 *
 * 2-D arrays [0..n][0..m]: a row array over one element block.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETP2D": out of memory.
 */
KW_API Point **S_getp2d(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of ControlPoints on a stack (row pointers over one
 *        block).
 *
 * 2-D arrays [0..n][0..m]: a row array over one element block.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETC2D": out of memory.
 */
KW_API ControlPoint **S_getc2d(long n, long m, AllocationStack *stack);
/* 2-D arrays of pointers (entries unset). */
/**
 * @brief Allocate a 2-D array [0..n][0..m] of pointers to longs on a stack (entries unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETI2P": out of memory.
 */
KW_API long ***S_geti2p(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of pointers to doubles on a stack (entries unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETR2P": out of memory.
 */
KW_API double ***S_getr2p(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of pointers to Points on a stack (entries unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETP2P": out of memory.
 */
KW_API Point ***S_getp2p(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of pointers to ControlPoints on a stack (entries
 *        unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETC2P": out of memory.
 */
KW_API ControlPoint ***S_getc2p(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of Curve pointers on a stack (entries unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETCS3": out of memory.
 */
KW_API Curve ***S_getcs3(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array [0..n][0..m] of Surface pointers on a stack (entries unset).
 *
 * 2-D arrays of pointers (entries unset).
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETSS3": out of memory.
 */
KW_API Surface ***S_getss3(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a ragged 2-D array of Points on a stack (row i of lengths[i] + 1 points).
 *
 * Ragged 2-D array of Points: row i holds lengths[i]+1 points.
 * @param[in]      n        the highest row index, n >= 0.
 * @param[in]      lengths  n + 1 highest indices of the rows; not null.
 * @param[in,out]  stack    the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETP2V": out of memory.
 */
KW_API Point **S_getp2v(long n, long *lengths, AllocationStack *stack);
/* 3-D and 4-D arrays of doubles. */
/**
 * @brief Allocate a 3-D array [0..n][0..m][0..l] of doubles on a stack.
 *
 * 3-D and 4-D arrays of doubles.
 * @param[in]      n      the highest first index, n >= 0.
 * @param[in]      m      the highest second index, m >= 0.
 * @param[in]      l      the highest third index, l >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the top pointer array, or null on failure with NERR set:
 *   - 15 "S_GETR3D": out of memory.
 */
KW_API double ***S_getr3d(long n, long m, long l, AllocationStack *stack);
/**
 * @brief Allocate a 4-D array [0..n][0..m][0..l][0..r] of doubles on a stack.
 *
 * 3-D and 4-D arrays of doubles.
 * @param[in]      n      the highest first index, n >= 0.
 * @param[in]      m      the highest second index, m >= 0.
 * @param[in]      l      the highest third index, l >= 0.
 * @param[in]      r      the highest fourth index, r >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the top pointer array, or null on failure with NERR set:
 *   - 15 "S_GETR4D": out of memory.
 */
KW_API double ****S_getr4d(long n, long m, long l, long r, AllocationStack *stack);
/* Arrays filled from coordinate arrays. */
/**
 * @brief Allocate n + 1 ControlPoints on a stack, filled from coordinate arrays.
 *
 * Arrays filled from coordinate arrays.
 * @param[in]      wx     the n + 1 weighted x coordinates; not null.
 * @param[in]      wy     the n + 1 weighted y coordinates; not null.
 * @param[in]      wz     the n + 1 weighted z coordinates; not null.
 * @param[in]      w      the n + 1 weights (KW_ABSENT_W for non-rational); not null.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETC1D": out of memory (reported by the allocator).
 */
KW_API ControlPoint *S_getcpa(double *wx, double *wy, double *wz, double *w, long n,
                              AllocationStack *stack);
/**
 * @brief Allocate a 2-D array of ControlPoints on a stack, filled from coordinate arrays.
 *
 * Arrays filled from coordinate arrays.
 * @param[in]      wx     the (n + 1) x (m + 1) weighted x coordinates; not null.
 * @param[in]      wy     the weighted y coordinates; not null.
 * @param[in]      wz     the weighted z coordinates; not null.
 * @param[in]      w      the weights (KW_ABSENT_W for non-rational); not null.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETC2D": out of memory (reported by the allocator).
 */
KW_API ControlPoint **S_getcpm(double **wx, double **wy, double **wz, double **w, long n,
                               long m, AllocationStack *stack);
/**
 * @brief Allocate n + 1 Points on a stack, filled from coordinate arrays.
 *
 * Arrays filled from coordinate arrays.
 * @param[in]      x      the n + 1 x coordinates; not null.
 * @param[in]      y      the n + 1 y coordinates; not null.
 * @param[in]      z      the n + 1 z coordinates; not null.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array, or null on failure with NERR set:
 *   - 15 "S_GETP1D": out of memory (reported by the allocator).
 */
KW_API Point *S_getpoa(double *x, double *y, double *z, long n, AllocationStack *stack);
/**
 * @brief Allocate a 2-D array of Points on a stack, filled from coordinate arrays.
 *
 * Arrays filled from coordinate arrays.
 * @param[in]      x      the (n + 1) x (m + 1) x coordinates; not null.
 * @param[in]      y      the y coordinates; not null.
 * @param[in]      z      the z coordinates; not null.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the row array, or null on failure with NERR set:
 *   - 15 "S_GETP2D": out of memory (reported by the allocator).
 */
KW_API Point **S_getpom(double **x, double **y, double **z, long n, long m,
                        AllocationStack *stack);
/* One record shell with its fields unset. */
/**
 * @brief Allocate one Curve record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETCUS": out of memory.
 */
KW_API Curve *S_getcus(AllocationStack *stack);
/**
 * @brief Allocate one Surface record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETSUS": out of memory.
 */
KW_API Surface *S_getsus(AllocationStack *stack);
/**
 * @brief Allocate one ControlPolygon record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETPOS": out of memory.
 */
KW_API ControlPolygon *S_getpos(AllocationStack *stack);
/**
 * @brief Allocate one ControlNet record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETNES": out of memory.
 */
KW_API ControlNet *S_getnes(AllocationStack *stack);
/**
 * @brief Allocate one KnotVector record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETKNS": out of memory.
 */
KW_API KnotVector *S_getkns(AllocationStack *stack);
/**
 * @brief Allocate one CoefficientVector record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETCVL": out of memory.
 */
KW_API CoefficientVector *S_getcvl(AllocationStack *stack);
/**
 * @brief Allocate one CoefficientNet record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETSVL": out of memory.
 */
KW_API CoefficientNet *S_getsvl(AllocationStack *stack);
/**
 * @brief Allocate one CurveFunction record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETCFS": out of memory.
 */
KW_API CurveFunction *S_getcfs(AllocationStack *stack);
/**
 * @brief Allocate one SurfaceFunction record shell on a stack (fields unset).
 *
 * One record shell with its fields unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETSFS": out of memory.
 */
KW_API SurfaceFunction *S_getsfs(AllocationStack *stack);
/* Records with their arrays, sizes set, contents unset. */
/**
 * @brief Allocate a KnotVector with room for m + 1 knots on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      m      the highest knot index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record (m set, knots unset), or null on failure with NERR set:
 *   - 15 "S_GETKNS", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API KnotVector *S_getknt(long m, AllocationStack *stack);
/**
 * @brief Allocate a ControlPolygon of n + 1 control points on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record (n set, points unset), or null on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETPOS": out of memory (reported by the allocator).
 */
KW_API ControlPolygon *S_getpol(long n, AllocationStack *stack);
/**
 * @brief Allocate a ControlNet of (n + 1) x (m + 1) control points on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record (sizes set, points unset), or null on failure with NERR set:
 *   - 15 "S_GETC2D", "S_GETNES": out of memory (reported by the allocator).
 */
KW_API ControlNet *S_getnet(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a CoefficientVector of n + 1 coefficients on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest index, n >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETCVL", "S_GETR1D": out of memory (reported by the allocator).
 */
KW_API CoefficientVector *S_getcvs(long n, AllocationStack *stack);
/**
 * @brief Allocate a CoefficientNet of (n + 1) x (m + 1) coefficients on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the record, or null on failure with NERR set:
 *   - 15 "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API CoefficientNet *S_getsvs(long n, long m, AllocationStack *stack);
/**
 * @brief Allocate a complete Curve (polygon, knots, record) on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest control-point index, n >= 0.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[in]      m      the highest knot index (n + p + 1 for a valid record).
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the curve (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETCUS", "S_GETKNT", "S_GETPOL": out of memory (reported by the allocator).
 */
KW_API Curve *S_getcur(long n, short p, long m, AllocationStack *stack);
/**
 * @brief Allocate a complete Surface (net, knots, record) on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest row index (u), n >= 0.
 * @param[in]      m      the highest column index (v), m >= 0.
 * @param[in]      p      the degree in u, 0..DMAX.
 * @param[in]      q      the degree in v, 0..DMAX.
 * @param[in]      mu     the highest u-knot index.
 * @param[in]      mv     the highest v-knot index.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the surface (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETKNT": out of memory (reported by the allocator).
 */
KW_API Surface *S_getsur(long n, long m, short p, short q, long mu, long mv,
                         AllocationStack *stack);
/**
 * @brief Allocate a complete CurveFunction on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest control-point index, n >= 0.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[in]      m      the highest knot index (n + p + 1 for a valid record).
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the function (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETCFS", "S_GETCVS", "S_GETKNT": out of memory (reported by the allocator).
 */
KW_API CurveFunction *S_getcfn(long n, short p, long m, AllocationStack *stack);
/**
 * @brief Allocate a complete SurfaceFunction on a stack.
 *
 * Records with their arrays, sizes set, contents unset.
 * @param[in]      n      the highest row index (u), n >= 0.
 * @param[in]      m      the highest column index (v), m >= 0.
 * @param[in]      p      the degree in u, 0..DMAX.
 * @param[in]      q      the degree in v, 0..DMAX.
 * @param[in]      mu     the highest u-knot index.
 * @param[in]      mv     the highest v-knot index.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the function (contents unset), or null on failure with NERR set:
 *   - 15 "S_GETKNT": out of memory (reported by the allocator).
 */
KW_API SurfaceFunction *S_getsfn(long n, long m, short p, short q, long mu, long mv,
                                 AllocationStack *stack);
/* Arrays of records. */
/**
 * @brief Allocate an array of k + 1 Curve records on a stack.
 *
 * Arrays of records.
 * @param[in]      k      the highest index, k >= 0.
 * @param[in]      init   1 sets each record empty (U_inicur), 0 leaves it unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array of curve pointers, or null on failure with NERR set:
 *   - 15 "S_GETCU1": out of memory.
 */
KW_API Curve **S_getcu1(long k, short init, AllocationStack *stack);
/**
 * @brief Allocate an array of k + 1 Surface records on a stack.
 *
 * Arrays of records.
 * @param[in]      k      the highest index, k >= 0.
 * @param[in]      init   1 sets each record empty (U_inisur), 0 leaves it unset.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array of surface pointers, or null on failure with NERR set:
 *   - 15 "S_GETSU1": out of memory.
 */
KW_API Surface **S_getsu1(long k, short init, AllocationStack *stack);
/**
 * @brief Allocate k + 1 complete Curves of equal sizes on a stack.
 *
 * Arrays of records.
 * @param[in]      n      the highest control-point index, n >= 0.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[in]      m      the highest knot index (n + p + 1 for a valid record).
 * @param[in]      k      the highest curve index, k >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array of curve pointers, or null on failure with NERR set:
 *   - 15 "S_GETCU2": out of memory;
 *   - 15 "S_GETC1D", "S_GETCUR", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by
 *     the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API Curve **S_getcu2(long n, short p, long m, long k, AllocationStack *stack);
/**
 * @brief Allocate k + 1 KnotVectors with room for m + 1 knots each on a stack.
 *
 * Arrays of records.
 * @param[in]      m      the highest knot index, m >= 0.
 * @param[in]      k      the highest vector index, k >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array of knot-vector pointers, or null on failure with NERR set:
 *   - 15 "S_GETKN2": out of memory;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETKNT", "S_GETR1D", "S_GETR2D": out of memory (reported by
 *     the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API KnotVector **S_getkn2(long m, long k, AllocationStack *stack);
/**
 * @brief Allocate k + 1 complete CurveFunctions of equal sizes on a stack.
 *
 * Arrays of records.
 * @param[in]      n      the highest control-point index, n >= 0.
 * @param[in]      p      the degree, 0..DMAX.
 * @param[in]      m      the highest knot index (n + p + 1 for a valid record).
 * @param[in]      k      the highest function index, k >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the array of function pointers, or null on failure with NERR set:
 *   - 15 "S_GETCF2": out of memory;
 *   - 15 "S_GETC1D", "S_GETCFN", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by
 *     the allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API CurveFunction **S_getcf2(long n, short p, long m, long k, AllocationStack *stack);
/**
 * @brief Allocate a (k1 + 1) x (k2 + 1) array of complete Surfaces on a stack.
 *
 * Arrays of records.
 * @param[in]      n      the highest row index (u), n >= 0.
 * @param[in]      m      the highest column index (v), m >= 0.
 * @param[in]      p      the degree in u, 0..DMAX.
 * @param[in]      q      the degree in v, 0..DMAX.
 * @param[in]      mu     the highest u-knot index.
 * @param[in]      mv     the highest v-knot index.
 * @param[in]      k1     the highest first index, k1 >= 0.
 * @param[in]      k2     the highest second index, k2 >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the 2-D array of surface pointers, or null on failure with NERR set:
 *   - 15 "S_GETSU3": out of memory;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API Surface ***S_getsu3(long n, long m, short p, short q, long mu, long mv, long k1, long k2,
                           AllocationStack *stack);
/**
 * @brief Allocate a (k1 + 1) x (k2 + 1) array of complete SurfaceFunctions on a stack.
 *
 * Arrays of records.
 * @param[in]      n      the highest row index (u), n >= 0.
 * @param[in]      m      the highest column index (v), m >= 0.
 * @param[in]      p      the degree in u, 0..DMAX.
 * @param[in]      q      the degree in v, 0..DMAX.
 * @param[in]      mu     the highest u-knot index.
 * @param[in]      mv     the highest v-knot index.
 * @param[in]      k1     the highest first index, k1 >= 0.
 * @param[in]      k2     the highest second index, k2 >= 0.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the 2-D array of function pointers, or null on failure with NERR set:
 *   - 15 "S_GETSF3": out of memory;
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API SurfaceFunction ***S_getsf3(long n, long m, short p, short q, long mu, long mv, long k1,
                                   long k2, AllocationStack *stack);

/* Release one block recorded on the stack (nothing when not recorded). */
/**
 * @brief Release one array of shorts from a stack (nothing when not recorded).
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilf1d(short *block, AllocationStack *stack);
/**
 * @brief Release one array of longs from a stack (nothing when not recorded).
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kili1d(long *block, AllocationStack *stack);
/**
 * @brief Release one array of doubles from a stack (nothing when not recorded).
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilr1d(double *block, AllocationStack *stack);
/**
 * @brief Release one array of Points from a stack (nothing when not recorded).
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilp1d(Point *block, AllocationStack *stack);
/**
 * @brief Release one array of ControlPoints from a stack (nothing when not recorded).
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilc1d(ControlPoint *block, AllocationStack *stack);
/**
 * @brief Release one array of pointers to longs from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      block  the array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kili1p(long **block, AllocationStack *stack);
/**
 * @brief Release a KnotVector record and its array from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      knots  the record; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilknt(KnotVector *knots, AllocationStack *stack);
/**
 * @brief Release a ControlPolygon record and its array from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      polygon  the record; may be null.
 * @param[in,out]  stack    the stack on which the block is recorded; not null.
 */
KW_API void U_kilpol(ControlPolygon *polygon, AllocationStack *stack);
/**
 * @brief Release a ControlNet record and its array from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      net    the record; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilnet(ControlNet *net, AllocationStack *stack);
/**
 * @brief Release a CoefficientVector record and its array from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      vector  the record; may be null.
 * @param[in,out]  stack   the stack on which the block is recorded; not null.
 */
KW_API void U_kilcvl(CoefficientVector *vector, AllocationStack *stack);
/**
 * @brief Release a CoefficientNet record and its array from a stack.
 *
 * Release one block recorded on the stack (nothing when not recorded).
 * @param[in]      net    the record; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilsvl(CoefficientNet *net, AllocationStack *stack);
/* Release a 2-D array: its row array, then its element block. */
/**
 * @brief Release a 2-D array of shorts from a stack (row array and element block).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array of the 2-D array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilf2d(short **rows, AllocationStack *stack);
/**
 * @brief Release a 2-D array of longs from a stack (row array and element block).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array of the 2-D array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kili2d(long **rows, AllocationStack *stack);
/**
 * @brief Release a 2-D array of doubles from a stack (row array and element block).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array of the 2-D array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilr2d(double **rows, AllocationStack *stack);
/**
 * @brief Release a 2-D array of Points from a stack (row array and element block).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array of the 2-D array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilp2d(Point **rows, AllocationStack *stack);
/**
 * @brief Release a 2-D array of ControlPoints from a stack (row array and element block).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array of the 2-D array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilc2d(ControlPoint **rows, AllocationStack *stack);
/**
 * @brief Release a 2-D array of pointers to longs from a stack.
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      rows   the row array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kili2p(long ***rows, AllocationStack *stack);
/**
 * @brief Release a 3-D array of doubles from a stack (all three levels).
 *
 * Release a 2-D array: its row array, then its element block.
 * @param[in]      top    the top pointer array; may be null.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 */
KW_API void U_kilr3d(double ***top, AllocationStack *stack);
/* Release the parts of a record (the record itself stays). */
/**
 * @brief Release the parts of a curve record from a stack.
 *
 * Release the parts of a record (the record itself stays).
 * @param[in,out]  curve  the record; its parts are released, the record itself stays; not null.
 * @param[in,out]  stack  the stack on which the parts are recorded; not null.
 */
KW_API void U_kilcur(Curve *curve, AllocationStack *stack);
/**
 * @brief Release the parts of a surface record from a stack.
 *
 * Release the parts of a record (the record itself stays).
 * @param[in,out]  surface  the record; its parts are released, the record itself stays; not
 *                          null.
 * @param[in,out]  stack    the stack on which the parts are recorded; not null.
 */
KW_API void U_kilsur(Surface *surface, AllocationStack *stack);
/**
 * @brief Release the parts of a curve function record from a stack.
 *
 * Release the parts of a record (the record itself stays).
 * @param[in,out]  function  the record; its parts are released, the record itself stays; not
 *                           null.
 * @param[in,out]  stack     the stack on which the parts are recorded; not null.
 */
KW_API void U_kilcfn(CurveFunction *function, AllocationStack *stack);
/**
 * @brief Release the parts of a surface function record from a stack.
 *
 * Release the parts of a record (the record itself stays).
 * @param[in,out]  function  the record; its parts are released, the record itself stays; not
 *                           null.
 * @param[in,out]  stack     the stack on which the parts are recorded; not null.
 */
KW_API void U_kilsfn(SurfaceFunction *function, AllocationStack *stack);

/* Re-allocate an array keeping what fits; 0, or 1 with the array kept. */
/**
 * @brief Re-allocate an array of shorts on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralf1d(short **array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate an array of longs on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_rali1d(long **array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate an array of pointers to longs on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_rali1p(long ***array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate an array of doubles on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralr1d(double **array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate an array of Points on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralp1d(Point **array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate an array of ControlPoints on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the array on the stack; replaced by the new one, kept on failure; not
 *                        null.
 * @param[in]      old_n  its highest index.
 * @param[in]      new_n  the new highest index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralc1d(ControlPoint **array, long old_n, long new_n, AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of shorts on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralf2d(short ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of longs on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_rali2d(long ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of pointers to longs on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_rali2p(long ****array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of doubles on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralr2d(double ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of Points on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralp2d(Point ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);
/**
 * @brief Re-allocate a 2-D array of ControlPoints on a stack, keeping the entries that fit.
 *
 * Re-allocate an array keeping what fits; 0, or 1 with the array kept.
 * @param[in,out]  array  the row array on the stack; replaced by the new one, kept on failure;
 *                        not null.
 * @param[in]      old_n  its highest row index.
 * @param[in]      old_m  its highest column index.
 * @param[in]      new_n  the new highest row index, >= 0.
 * @param[in]      new_m  the new highest column index, >= 0.
 * @param[in,out]  stack  the stack on which the block is recorded; not null.
 * @return 0 always.
 */
KW_API short U_ralc2d(ControlPoint ***array, long old_n, long old_m, long new_n, long new_m,
                      AllocationStack *stack);

/* ==== Error state and argument checks ================================= */

/**
 * @brief Record an error in NERR: its code and reporting name.
 *
 * Record an error: the code and the reporting name (kept, not copied).
 * @param[in]      code  the error code (KW_ERR_...).
 * @param[in]      name  the reporting name; the pointer is stored, not copied, so it must stay
 *                       valid; not null.
 */
KW_API void E_seterr(long code, const char *name);
/**
 * @brief Clear the error state NERR (code 0, name " ").
 *
 * Clear the error state (code 0, name " ").
 */
KW_API void E_clrerr(void);
/**
 * @brief Code of the last error recorded in NERR.
 *
 * The code of the last error.
 * @return NERR.code, 0 when no error is recorded.
 */
KW_API long E_errtyp(void);

/* Argument checks: 0 passes, 1 after recording the fault under name. */
/**
 * @brief Check the definition of a curve record (sizes, degree, knots, rational kind).
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      curve  the curve to check; a non-empty record; not null.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 under the name passed in name: an invalid curve record (m != n + p + 1, or rational and
 *     non-rational control points mixed);
 *   - 3 under the name passed in name: a degree outside the range the routine accepts.
 */
KW_API short E_curdef(Curve *curve, const char *name);
/**
 * @brief Check the definition of a surface record (sizes, degrees, knots, rational kind).
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      surface  the surface to check; a non-empty record; not null.
 * @param[in]      name     the reporting name stored in NERR on failure; not null; the pointer
 *                          itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 under the name passed in name: an invalid surface record (sizes that do not match the
 *     degrees and knots, or rational and non-rational control points mixed);
 *   - 3 under the name passed in name: a degree outside the range the routine accepts.
 */
KW_API short E_surdef(Surface *surface, const char *name);
/**
 * @brief Check that the weights of a rational curve lie in [WMIN, WMAX].
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      curve  the curve to check; a non-empty record; not null.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 5 under the name passed in name: a weight outside [WMIN, WMAX].
 */
KW_API short E_curwei(Curve *curve, const char *name);
/**
 * @brief Check that the weights of a rational surface lie in [WMIN, WMAX].
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      surface  the surface to check; a non-empty record; not null.
 * @param[in]      name     the reporting name stored in NERR on failure; not null; the pointer
 *                          itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 5 under the name passed in name: a weight outside [WMIN, WMAX].
 */
KW_API short E_surwei(Surface *surface, const char *name);
/**
 * @brief Check a knot vector: non-decreasing, end knots of multiplicity p + 1, interior ones at
 *        most p.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      knots  the knot vector; not null.
 * @param[in]      p      the degree.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 4 under the name passed in name: a knot vector unfit for the degree.
 */
KW_API short E_kntdef(KnotVector *knots, short p, const char *name);
/**
 * @brief Check a curve as input: definition, knots and weights (validate a curve).
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      curve  the curve to check; a non-empty record; not null.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 1 under the name passed in name: an invalid curve record (m != n + p + 1, or rational and
 *     non-rational control points mixed);
 *   - 3 under the name passed in name: a degree outside the range the routine accepts;
 *   - 4 under the name passed in name: a knot vector unfit for the degree;
 *   - 5 under the name passed in name: a weight outside [WMIN, WMAX].
 */
KW_API short E_curinp(Curve *curve, const char *name);
/**
 * @brief Check a surface as input: definition, knots and weights (validate a surface).
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      surface  the surface to check; a non-empty record; not null.
 * @param[in]      name     the reporting name stored in NERR on failure; not null; the pointer
 *                          itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 2 under the name passed in name: an invalid surface record (sizes that do not match the
 *     degrees and knots, or rational and non-rational control points mixed);
 *   - 3 under the name passed in name: a degree outside the range the routine accepts;
 *   - 4 under the name passed in name: a knot vector unfit for the degree;
 *   - 5 under the name passed in name: a weight outside [WMIN, WMAX].
 */
KW_API short E_surinp(Surface *surface, const char *name);
/**
 * @brief Check that a parameter lies in the knot range [U[0], U[m]].
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      knots  the knot vector; not null.
 * @param[in]      u      the parameter.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 under the name passed in name: a parameter outside its range.
 */
KW_API short E_parval(KnotVector *knots, double u, const char *name);
/**
 * @brief Check that a parameter lies strictly inside the knot range (U[0], U[m]).
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      knots  the knot vector; not null.
 * @param[in]      u      the parameter.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 6 under the name passed in name: a parameter outside its range.
 */
KW_API short E_endpar(KnotVector *knots, double u, const char *name);
/**
 * @brief Check that a curve's storage holds the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      n      the highest control-point index needed.
 * @param[in]      m      the highest knot index needed.
 * @param[in]      name   the reporting name of error 9; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small.
 */
KW_API short E_cursto(Curve *curve, long n, long m, const char *name);
/**
 * @brief Check that a surface's storage holds the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      n        the highest row index needed.
 * @param[in]      m        the highest column index needed.
 * @param[in]      mu       the highest u-knot index needed.
 * @param[in]      mv       the highest v-knot index needed.
 * @param[in]      name     the reporting name of error 9; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small.
 */
KW_API short E_sursto(Surface *surface, long n, long m, long mu, long mv, const char *name);
/**
 * @brief Check that a curve function's storage holds the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[in]      n         the highest coefficient index needed.
 * @param[in]      m         the highest knot index needed.
 * @param[in]      name      the reporting name of error 9; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small.
 */
KW_API short E_cfnsto(CurveFunction *function, long n, long m, const char *name);
/**
 * @brief Check that a surface function's storage holds the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[in]      n         the highest row index needed.
 * @param[in]      m         the highest column index needed.
 * @param[in]      mu        the highest u-knot index needed.
 * @param[in]      mv        the highest v-knot index needed.
 * @param[in]      name      the reporting name of error 9; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small.
 */
KW_API short E_sfnsto(SurfaceFunction *function, long n, long m, long mu, long mv,
                      const char *name);
/**
 * @brief Check that a RealMatrix holds at least the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      matrix  the record; not null.
 * @param[in]      n       the highest row index needed.
 * @param[in]      m       the highest column index needed.
 * @param[in]      name    the reporting name of error 9; not null.
 * @return 0 when it does; 1 with NERR set:
 *   - 9 under the name passed in name: the matrix is smaller.
 */
KW_API short E_rmasto(RealMatrix *matrix, long n, long m, const char *name);
/**
 * @brief Check that a IntegerMatrix holds at least the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      matrix  the record; not null.
 * @param[in]      n       the highest row index needed.
 * @param[in]      m       the highest column index needed.
 * @param[in]      name    the reporting name of error 9; not null.
 * @return 0 when it does; 1 with NERR set:
 *   - 9 under the name passed in name: the matrix is smaller.
 */
KW_API short E_imasto(IntegerMatrix *matrix, long n, long m, const char *name);
/**
 * @brief Check that a PointMatrix holds at least the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      matrix  the record; not null.
 * @param[in]      n       the highest row index needed.
 * @param[in]      m       the highest column index needed.
 * @param[in]      name    the reporting name of error 9; not null.
 * @return 0 when it does; 1 with NERR set:
 *   - 9 under the name passed in name: the matrix is smaller.
 */
KW_API short E_pmasto(PointMatrix *matrix, long n, long m, const char *name);
/**
 * @brief Check that a ControlPointMatrix holds at least the given sizes.
 *
 * Argument checks: 0 passes, 1 after recording the fault under name.
 * @param[in]      matrix  the record; not null.
 * @param[in]      n       the highest row index needed.
 * @param[in]      m       the highest column index needed.
 * @param[in]      name    the reporting name of error 9; not null.
 * @return 0 when it does; 1 with NERR set:
 *   - 9 under the name passed in name: the matrix is smaller.
 */
KW_API short E_cmasto(ControlPointMatrix *matrix, long n, long m, const char *name);

/* ==== Result preparation ============================================= */
/* (section: result preparation) */

/* Prepare a result record: allocate it on the stack when it is empty,
 * otherwise check that its storage holds the sizes (error 9 under name)
 * and set them. 0 prepared, 1 failed. */
/**
 * @brief Prepare a result curve record: allocate it when empty, else check that its storage
 *        holds the sizes.
 *
 * Prepare a result record: allocate it on the stack when it is empty, otherwise check that its
 * storage holds the sizes (error 9 under name) and set them. 0 prepared, 1 failed.
 * @param[in,out]  curve  the result record: empty, or filled with storage for the sizes; its
 *                        sizes and degrees are set; not null.
 * @param[in]      n      the highest index: n + 1 elements, n >= 0.
 * @param[in]      p      the degree, 1..DMAX.
 * @param[in]      m      the highest second index (or knot index): m + 1 elements.
 * @param[in]      name   the reporting name of error 9; not null.
 * @param[in,out]  stack  the stack on which an empty record's storage is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - the errors of U_getcur, passed on unchanged.
 */
KW_API short U_curchk(Curve *curve, long n, short p, long m, const char *name,
                      AllocationStack *stack);
/**
 * @brief Prepare a result surface record: allocate it when empty, else check that its storage
 *        holds the sizes.
 *
 * Prepare a result record: allocate it on the stack when it is empty, otherwise check that its
 * storage holds the sizes (error 9 under name) and set them. 0 prepared, 1 failed.
 * @param[in,out]  surface  the result record: empty, or filled with storage for the sizes; its
 *                          sizes and degrees are set; not null.
 * @param[in]      n        the highest index: n + 1 elements, n >= 0.
 * @param[in]      m        the highest second index (or knot index): m + 1 elements.
 * @param[in]      p        the degree in u, 1..DMAX.
 * @param[in]      q        the degree in v, 1..DMAX.
 * @param[in]      mu       the highest u-knot index: mu + 1 knots.
 * @param[in]      mv       the highest v-knot index: mv + 1 knots.
 * @param[in]      name     the reporting name of error 9; not null.
 * @param[in,out]  stack    the stack on which an empty record's storage is allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - the errors of U_getsur, passed on unchanged.
 */
KW_API short U_surchk(Surface *surface, long n, long m, short p, short q, long mu, long mv,
                      const char *name, AllocationStack *stack);
/**
 * @brief Prepare a result curve function record: allocate it when empty, else check that its
 *        storage holds the sizes.
 *
 * Prepare a result record: allocate it on the stack when it is empty, otherwise check that its
 * storage holds the sizes (error 9 under name) and set them. 0 prepared, 1 failed.
 * @param[in,out]  function  the result record: empty, or filled with storage for the sizes; its
 *                           sizes and degrees are set; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      p         the degree, 1..DMAX.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      name      the reporting name of error 9; not null.
 * @param[in,out]  stack     the stack on which an empty record's storage is allocated; not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - the errors of U_getcfn, passed on unchanged.
 */
KW_API short U_cfnchk(CurveFunction *function, long n, short p, long m, const char *name,
                      AllocationStack *stack);
/**
 * @brief Prepare a result surface function record: allocate it when empty, else check that its
 *        storage holds the sizes.
 *
 * Prepare a result record: allocate it on the stack when it is empty, otherwise check that its
 * storage holds the sizes (error 9 under name) and set them. 0 prepared, 1 failed.
 * @param[in,out]  function  the result record: empty, or filled with storage for the sizes; its
 *                           sizes and degrees are set; not null.
 * @param[in]      n         the highest index: n + 1 elements, n >= 0.
 * @param[in]      m         the highest second index (or knot index): m + 1 elements.
 * @param[in]      p         the degree in u, 1..DMAX.
 * @param[in]      q         the degree in v, 1..DMAX.
 * @param[in]      mu        the highest u-knot index: mu + 1 knots.
 * @param[in]      mv        the highest v-knot index: mv + 1 knots.
 * @param[in]      name      the reporting name of error 9; not null.
 * @param[in,out]  stack     the stack on which an empty record's storage is allocated; not
 *                           null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - the errors of U_getsfn, passed on unchanged.
 */
KW_API short U_sfnchk(SurfaceFunction *function, long n, long m, short p, short q, long mu,
                      long mv, const char *name, AllocationStack *stack);
/* The same for matrices; a reused matrix must also have rows long enough
 * for the new kind and band width (else error 9 under name). */
/**
 * @brief Prepare a result RealMatrix: allocate it when empty, else check that its rows hold the
 *        sizes.
 *
 * The same for matrices; a reused matrix must also have rows long enough for the new kind and
 * band width (else error 9 under name).
 * @param[in,out]  matrix  the result matrix: empty (see the M_ini routines), or with rows long
 *                         enough for the kind and band width; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in]      name    the reporting name of error 9; not null.
 * @param[in,out]  stack   the stack on which an empty matrix's rows are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short M_rmachk(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
/**
 * @brief Prepare a result IntegerMatrix: allocate it when empty, else check that its rows hold
 *        the sizes.
 *
 * The same for matrices; a reused matrix must also have rows long enough for the new kind and
 * band width (else error 9 under name).
 * @param[in,out]  matrix  the result matrix: empty (see the M_ini routines), or with rows long
 *                         enough for the kind and band width; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in]      name    the reporting name of error 9; not null.
 * @param[in,out]  stack   the stack on which an empty matrix's rows are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short M_imachk(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
/**
 * @brief Prepare a result PointMatrix: allocate it when empty, else check that its rows hold
 *        the sizes.
 *
 * The same for matrices; a reused matrix must also have rows long enough for the new kind and
 * band width (else error 9 under name).
 * @param[in,out]  matrix  the result matrix: empty (see the M_ini routines), or with rows long
 *                         enough for the kind and band width; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in]      name    the reporting name of error 9; not null.
 * @param[in,out]  stack   the stack on which an empty matrix's rows are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short M_pmachk(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      const char *name, AllocationStack *stack);
/**
 * @brief Prepare a result ControlPointMatrix: allocate it when empty, else check that its rows
 *        hold the sizes.
 *
 * The same for matrices; a reused matrix must also have rows long enough for the new kind and
 * band width (else error 9 under name).
 * @param[in,out]  matrix  the result matrix: empty (see the M_ini routines), or with rows long
 *                         enough for the kind and band width; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in]      name    the reporting name of error 9; not null.
 * @param[in,out]  stack   the stack on which an empty matrix's rows are allocated; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short M_cmachk(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind,
                      long bw, const char *name, AllocationStack *stack);

/* ==== Matrix records ================================================== */
/* (section: matrix records) */

/* Join rows and sizes into a matrix record; nothing is allocated. */
/**
 * @brief Join rows and sizes into a RealMatrix record (nothing allocated).
 *
 * Join rows and sizes into a matrix record; nothing is allocated.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      rows    the n + 1 row pointers; not null.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * Errors (recorded in NERR only):
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API void M_makrma(RealMatrix *matrix, long n, long m, double **rows, MatrixStorageKind kind,
                     long bw);
/**
 * @brief Join rows and sizes into a IntegerMatrix record (nothing allocated).
 *
 * Join rows and sizes into a matrix record; nothing is allocated.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      rows    the n + 1 row pointers; not null.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * Errors (recorded in NERR only):
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API void M_makima(IntegerMatrix *matrix, long n, long m, long **rows, MatrixStorageKind kind,
                     long bw);
/**
 * @brief Join rows and sizes into a PointMatrix record (nothing allocated).
 *
 * Join rows and sizes into a matrix record; nothing is allocated.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      rows    the n + 1 row pointers; not null.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * Errors (recorded in NERR only):
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API void M_makpma(PointMatrix *matrix, long n, long m, Point **rows, MatrixStorageKind kind,
                     long bw);
/**
 * @brief Join rows and sizes into a ControlPointMatrix record (nothing allocated).
 *
 * Join rows and sizes into a matrix record; nothing is allocated.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      rows    the n + 1 row pointers; not null.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * Errors (recorded in NERR only):
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API void M_makcma(ControlPointMatrix *matrix, long n, long m, ControlPoint **rows,
                     MatrixStorageKind kind, long bw);
/* Allocate the rows of a caller's matrix on the stack (a banded matrix
 * gets rows of bw entries, two for bw 1); 0, or 1 after error 15. */
/**
 * @brief Allocate the rows of a RealMatrix on a stack.
 *
 * Allocate the rows of a caller's matrix on the stack (a banded matrix gets rows of bw entries,
 * two for bw 1); 0, or 1 after error 15.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in,out]  stack   the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short M_getrma(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
/**
 * @brief Allocate the rows of a IntegerMatrix on a stack.
 *
 * Allocate the rows of a caller's matrix on the stack (a banded matrix gets rows of bw entries,
 * two for bw 1); 0, or 1 after error 15.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in,out]  stack   the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short M_getima(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
/**
 * @brief Allocate the rows of a PointMatrix on a stack.
 *
 * Allocate the rows of a caller's matrix on the stack (a banded matrix gets rows of bw entries,
 * two for bw 1); 0, or 1 after error 15.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in,out]  stack   the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short M_getpma(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw,
                      AllocationStack *stack);
/**
 * @brief Allocate the rows of a ControlPointMatrix on a stack.
 *
 * Allocate the rows of a caller's matrix on the stack (a banded matrix gets rows of bw entries,
 * two for bw 1); 0, or 1 after error 15.
 * @param[out]     matrix  the record; not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 * @param[in,out]  stack   the stack on which the storage is recorded; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API short M_getcma(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind,
                      long bw, AllocationStack *stack);
/* Allocate a matrix record and its rows on the stack (banded rows of bw
 * entries); the record, or null after error 15. */
/**
 * @brief Allocate a RealMatrix record and its rows on a stack.
 *
 * Allocate a matrix record and its rows on the stack (banded rows of bw entries); the record,
 * or null after error 15.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in]      kind   the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw     the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                        else ignored.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the matrix, or null on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API RealMatrix *S_getrma(long n, long m, MatrixStorageKind kind, long bw,
                           AllocationStack *stack);
/**
 * @brief Allocate a IntegerMatrix record and its rows on a stack.
 *
 * Allocate a matrix record and its rows on the stack (banded rows of bw entries); the record,
 * or null after error 15.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in]      kind   the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw     the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                        else ignored.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the matrix, or null on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API IntegerMatrix *S_getima(long n, long m, MatrixStorageKind kind, long bw,
                              AllocationStack *stack);
/**
 * @brief Allocate a PointMatrix record and its rows on a stack.
 *
 * Allocate a matrix record and its rows on the stack (banded rows of bw entries); the record,
 * or null after error 15.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in]      kind   the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw     the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                        else ignored.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the matrix, or null on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API PointMatrix *S_getpma(long n, long m, MatrixStorageKind kind, long bw,
                            AllocationStack *stack);
/**
 * @brief Allocate a ControlPointMatrix record and its rows on a stack.
 *
 * Allocate a matrix record and its rows on the stack (banded rows of bw entries); the record,
 * or null after error 15.
 * @param[in]      n      the highest row index, n >= 0.
 * @param[in]      m      the highest column index, m >= 0.
 * @param[in]      kind   the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw     the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                        else ignored.
 * @param[in,out]  stack  the stack on which the storage is recorded; not null.
 * @return the matrix, or null on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETI1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator);
 *   - the errors of B_cdemat, passed on unchanged.
 */
KW_API ControlPointMatrix *S_getcma(long n, long m, MatrixStorageKind kind, long bw,
                                   AllocationStack *stack);
/* Set a matrix empty (n = m = -1, no rows, band width 0; kind kept). */
/**
 * @brief Set a RealMatrix empty so that the next builder allocates it.
 *
 * Set a matrix empty (n = m = -1, no rows, band width 0; kind kept).
 * @param[out]     matrix  the record (kind kept); not null.
 */
KW_API void M_inirma(RealMatrix *matrix);
/**
 * @brief Set a IntegerMatrix empty so that the next builder allocates it.
 *
 * Set a matrix empty (n = m = -1, no rows, band width 0; kind kept).
 * @param[out]     matrix  the record (kind kept); not null.
 */
KW_API void M_iniima(IntegerMatrix *matrix);
/**
 * @brief Set a PointMatrix empty so that the next builder allocates it.
 *
 * Set a matrix empty (n = m = -1, no rows, band width 0; kind kept).
 * @param[out]     matrix  the record (kind kept); not null.
 */
KW_API void M_inipma(PointMatrix *matrix);
/**
 * @brief Set a ControlPointMatrix empty so that the next builder allocates it.
 *
 * Set a matrix empty (n = m = -1, no rows, band width 0; kind kept).
 * @param[out]     matrix  the record (kind kept); not null.
 */
KW_API void M_inicma(ControlPointMatrix *matrix);
/* Set the sizes, kind and band width of a matrix; the rows stay. */
/**
 * @brief Set the sizes, kind and band width of a RealMatrix (rows kept).
 *
 * Set the sizes, kind and band width of a matrix; the rows stay.
 * @param[in,out]  matrix  the record; its rows must hold the sizes (not tested); not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 */
KW_API void M_rmadef(RealMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
/**
 * @brief Set the sizes, kind and band width of a IntegerMatrix (rows kept).
 *
 * Set the sizes, kind and band width of a matrix; the rows stay.
 * @param[in,out]  matrix  the record; its rows must hold the sizes (not tested); not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 */
KW_API void M_imadef(IntegerMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
/**
 * @brief Set the sizes, kind and band width of a PointMatrix (rows kept).
 *
 * Set the sizes, kind and band width of a matrix; the rows stay.
 * @param[in,out]  matrix  the record; its rows must hold the sizes (not tested); not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 */
KW_API void M_pmadef(PointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
/**
 * @brief Set the sizes, kind and band width of a ControlPointMatrix (rows kept).
 *
 * Set the sizes, kind and band width of a matrix; the rows stay.
 * @param[in,out]  matrix  the record; its rows must hold the sizes (not tested); not null.
 * @param[in]      n       the highest row index, n >= 0.
 * @param[in]      m       the highest column index, m >= 0.
 * @param[in]      kind    the MatrixStorageKind: 0 full, 1 lower, 2 upper, 3 banded.
 * @param[in]      bw      the band width of a banded matrix (rows of bw entries, two for bw 1);
 *                         else ignored.
 */
KW_API void M_cmadef(ControlPointMatrix *matrix, long n, long m, MatrixStorageKind kind, long bw);
/* Read the five fields of a matrix. */
/**
 * @brief Read the five fields of a RealMatrix.
 *
 * Read the five fields of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 * @param[out]     rows    receives the row pointers; not null.
 * @param[out]     kind    receives the storage kind; not null.
 * @param[out]     bw      receives the band width; not null.
 */
KW_API void M_rmabre(RealMatrix *matrix, long *n, long *m, double ***rows,
                     MatrixStorageKind *kind, long *bw);
/**
 * @brief Read the five fields of a IntegerMatrix.
 *
 * Read the five fields of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 * @param[out]     rows    receives the row pointers; not null.
 * @param[out]     kind    receives the storage kind; not null.
 * @param[out]     bw      receives the band width; not null.
 */
KW_API void M_imabre(IntegerMatrix *matrix, long *n, long *m, long ***rows,
                     MatrixStorageKind *kind, long *bw);
/**
 * @brief Read the five fields of a PointMatrix.
 *
 * Read the five fields of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 * @param[out]     rows    receives the row pointers; not null.
 * @param[out]     kind    receives the storage kind; not null.
 * @param[out]     bw      receives the band width; not null.
 */
KW_API void M_pmabre(PointMatrix *matrix, long *n, long *m, Point ***rows,
                     MatrixStorageKind *kind, long *bw);
/**
 * @brief Read the five fields of a ControlPointMatrix.
 *
 * Read the five fields of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 * @param[out]     rows    receives the row pointers; not null.
 * @param[out]     kind    receives the storage kind; not null.
 * @param[out]     bw      receives the band width; not null.
 */
KW_API void M_cmabre(ControlPointMatrix *matrix, long *n, long *m, ControlPoint ***rows,
                     MatrixStorageKind *kind, long *bw);
/* Read the highest row and column indices of a matrix. */
/**
 * @brief Read the highest row and column indices of a RealMatrix.
 *
 * Read the highest row and column indices of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 */
KW_API void M_rmaind(RealMatrix *matrix, long *n, long *m);
/**
 * @brief Read the highest row and column indices of a IntegerMatrix.
 *
 * Read the highest row and column indices of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 */
KW_API void M_imaind(IntegerMatrix *matrix, long *n, long *m);
/**
 * @brief Read the highest row and column indices of a PointMatrix.
 *
 * Read the highest row and column indices of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 */
KW_API void M_pmaind(PointMatrix *matrix, long *n, long *m);
/**
 * @brief Read the highest row and column indices of a ControlPointMatrix.
 *
 * Read the highest row and column indices of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     n       receives the highest row index; not null.
 * @param[out]     m       receives the highest column index; not null.
 */
KW_API void M_cmaind(ControlPointMatrix *matrix, long *n, long *m);
/* Read the row pointers of a matrix. */
/**
 * @brief Read the row pointers of a RealMatrix.
 *
 * Read the row pointers of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     rows    receives the row pointers; not null.
 */
KW_API void M_rmarmp(RealMatrix *matrix, double ***rows);
/**
 * @brief Read the row pointers of a IntegerMatrix.
 *
 * Read the row pointers of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     rows    receives the row pointers; not null.
 */
KW_API void M_imaimp(IntegerMatrix *matrix, long ***rows);
/**
 * @brief Read the row pointers of a PointMatrix.
 *
 * Read the row pointers of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     rows    receives the row pointers; not null.
 */
KW_API void M_pmapmp(PointMatrix *matrix, Point ***rows);
/**
 * @brief Read the row pointers of a ControlPointMatrix.
 *
 * Read the row pointers of a matrix.
 * @param[in]      matrix  the record; not null.
 * @param[out]     rows    receives the row pointers; not null.
 */
KW_API void M_cmacmp(ControlPointMatrix *matrix, ControlPoint ***rows);
/* 1 when a matrix is empty (n or m below 0, no rows, or band width not
 * above 0), else 0; records no error. */
/**
 * @brief Test whether a RealMatrix is empty.
 *
 * 1 when a matrix is empty (n or m below 0, no rows, or band width not above 0), else 0;
 * records no error.
 * @param[in]      matrix  the record; not null.
 * @return 1 when n or m is below 0, rows are null or the band width is not above 0, else 0;
 *   records no error.
 */
KW_API long M_isrman(RealMatrix *matrix);
/**
 * @brief Test whether a IntegerMatrix is empty.
 *
 * 1 when a matrix is empty (n or m below 0, no rows, or band width not above 0), else 0;
 * records no error.
 * @param[in]      matrix  the record; not null.
 * @return 1 when n or m is below 0, rows are null or the band width is not above 0, else 0;
 *   records no error.
 */
KW_API long M_isiman(IntegerMatrix *matrix);
/**
 * @brief Test whether a PointMatrix is empty.
 *
 * 1 when a matrix is empty (n or m below 0, no rows, or band width not above 0), else 0;
 * records no error.
 * @param[in]      matrix  the record; not null.
 * @return 1 when n or m is below 0, rows are null or the band width is not above 0, else 0;
 *   records no error.
 */
KW_API long M_ispman(PointMatrix *matrix);
/**
 * @brief Test whether a ControlPointMatrix is empty.
 *
 * 1 when a matrix is empty (n or m below 0, no rows, or band width not above 0), else 0;
 * records no error.
 * @param[in]      matrix  the record; not null.
 * @return 1 when n or m is below 0, rows are null or the band width is not above 0, else 0;
 *   records no error.
 */
KW_API long M_iscman(ControlPointMatrix *matrix);

/* ==== Floating-point overflow guard =================================== */
/* (section: overflow guard) */

/**
 * @brief Overflow guard: test whether a floating-point operation would divide by zero or
 *        overflow.
 *
 * 1 when a op b (operation 1 +, 2 -, 3 *, 4 /, b the divisor) would divide by zero or leave the
 * normal range, or the code is not 1..4; 0 when safe or while the guard is off. Records no
 * error.
 * @param[in]      a          the first operand.
 * @param[in]      b          the second operand (the divisor for operation 4).
 * @param[in]      operation  1 +, 2 -, 3 *, 4 /.
 * @return 1 when the operation is unsafe or the code is not 1..4, 0 when safe or while the
 *   guard is off; records no error.
 */
KW_API long M_chkfop(double a, double b, short operation);
/**
 * @brief Switch the floating-point overflow guard off or on.
 *
 * Switch the overflow guard off (value > 0) or on again (value <= 0).
 * @param[in]      value  > 0 switches the guard off, <= 0 on again.
 */
KW_API void M_NoErrChk(long value);

/* ==== Point and control-point arithmetic ============================== */
/* (section: point arithmetic) */
/* Points and homogeneous control points. z = KW_ABSENT_Z marks a 2-D point,
 * w = KW_ABSENT_W a non-rational control point (weight counts as 1). All
 * routines return nothing; results may overwrite an operand. */

/**
 * @brief Make a point from three coordinates.
 *
 * out = (x, y, z).
 * @param[in]      x    the x coordinate.
 * @param[in]      y    the y coordinate.
 * @param[in]      z    the z coordinate.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_getpoi(double x, double y, double z, Point *out);
/**
 * @brief Make a control point from four stored components (no weighting).
 *
 * out = (wx, wy, wz, w) as given, no weighting.
 * @param[in]      wx   the stored x.
 * @param[in]      wy   the stored y.
 * @param[in]      wz   the stored z (or KW_ABSENT_Z).
 * @param[in]      w    the weight (or KW_ABSENT_W).
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_getcpt(double wx, double wy, double wz, double w, ControlPoint *out);
/**
 * @brief Non-rational control point of a point.
 *
 * out = (Px, Py, Pz) non-rational; a 2-D P stays 2-D.
 * @param[in]      P    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_poicpt(Point P, ControlPoint *out);
/**
 * @brief Copy a point.
 *
 * out = copy of P.
 * @param[in]      P    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_initpo(Point P, Point *out);
/**
 * @brief Copy a control point.
 *
 * out = copy of P.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_initcp(ControlPoint P, ControlPoint *out);
/* Set one component of *P to v, without marker logic. */
/**
 * @brief Set the stored x of a control point.
 *
 * Set one component of *P to v, without marker logic.
 * @param[in]      v  the value.
 * @param[in,out]  P  the control point; not null.
 */
KW_API void A_setcpx(double v, ControlPoint *P);
/**
 * @brief Set the stored y of a control point.
 *
 * Set one component of *P to v, without marker logic.
 * @param[in]      v  the value.
 * @param[in,out]  P  the control point; not null.
 */
KW_API void A_setcpy(double v, ControlPoint *P);
/**
 * @brief Set the stored z of a control point.
 *
 * Set one component of *P to v, without marker logic.
 * @param[in]      v  the value.
 * @param[in,out]  P  the control point; not null.
 */
KW_API void A_setcpz(double v, ControlPoint *P);
/**
 * @brief Set the weight of a control point.
 *
 * Set one component of *P to v, without marker logic.
 * @param[in]      v  the value.
 * @param[in,out]  P  the control point; not null.
 */
KW_API void A_setcpw(double v, ControlPoint *P);
/**
 * @brief Coordinates of a point.
 *
 * The three stored coordinates of P.
 * @param[in]      P  the point, by value.
 * @param[out]     x  receives x; not null.
 * @param[out]     y  receives y; not null.
 * @param[out]     z  receives z; not null.
 */
KW_API void A_extpoc(Point P, double *x, double *y, double *z);
/**
 * @brief Stored components of a control point, markers included.
 *
 * The four stored components of P, markers included.
 * @param[in]      P   the control point, by value.
 * @param[out]     wx  receives the stored x; not null.
 * @param[out]     wy  receives the stored y; not null.
 * @param[out]     wz  receives the stored z; not null.
 * @param[out]     w   receives the weight; not null.
 */
KW_API void A_extcpc(ControlPoint P, double *wx, double *wy, double *wz, double *w);
/**
 * @brief Stored z of a control point (may be the z marker).
 *
 * The stored z of P (may be the marker).
 * @param[in]      P  the control point, by value.
 * @param[out]     z  receives the stored z; not null.
 */
KW_API void A_extzco(ControlPoint P, double *z);
/**
 * @brief Weight of a control point (may be the weight marker).
 *
 * The stored weight of P (may be the marker).
 * @param[in]      P  the control point, by value.
 * @param[out]     w  receives the weight; not null.
 */
KW_API void A_extwei(ControlPoint P, double *w);
/**
 * @brief Euclidean coordinates of a control point.
 *
 * The Euclidean coordinates of P (divided by w when rational; z 0 when 2-D).
 * @param[in]      P  the control point, by value.
 * @param[out]     x  receives x; not null.
 * @param[out]     y  receives y; not null.
 * @param[out]     z  receives z (0 when 2-D); not null.
 */
KW_API void A_exteco(ControlPoint P, double *x, double *y, double *z);

/**
 * @brief Euclidean point of a control point (divide by the weight).
 *
 * out = Euclidean point of P (divided by w when rational; z 0 when 2-D).
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_euclid(ControlPoint P, Point *out);
/**
 * @brief Euclidean, non-rational control point of a control point.
 *
 * out = Euclidean P as a non-rational control point (z marker kept).
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_euccpt(ControlPoint P, ControlPoint *out);
/**
 * @brief Euclidean point and weight of a control point.
 *
 * out = A_euclid of P, *w = the stored weight of P.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 * @param[out]     w    receives the stored weight; not null.
 */
KW_API void A_mapcpt(ControlPoint P, Point *out, double *w);
/**
 * @brief Stored coordinates of a control point as a point, without division.
 *
 * out = (wx, wy, wz) without division; a z marker becomes 0.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_cptpoi(ControlPoint P, Point *out);
/**
 * @brief Weighted control point of a point and a weight.
 *
 * out = (w P, w), or P non-rational when w is the weight marker.
 * @param[in]      w    the weight, or KW_ABSENT_W for a non-rational control point.
 * @param[in]      P    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_weight(double w, Point P, ControlPoint *out);
/**
 * @brief Re-weight a control point (same Euclidean point, new weight).
 *
 * out = A_weight(w, A_euclid(P)): P re-weighted.
 * @param[in]      w    the new weight, or KW_ABSENT_W.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_rewecp(double w, ControlPoint P, ControlPoint *out);
/**
 * @brief Homogeneous first derivative of a rational point.
 *
 * out = homogeneous first derivative of rational P with Euclidean derivative D and weight
 * derivative wd.
 * @param[in]      P    the rational control point.
 * @param[in]      D    the Euclidean derivative.
 * @param[in]      wd   the derivative of the weight.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_ratder(ControlPoint P, Point D, double wd, ControlPoint *out);

/**
 * @brief Sum of two control points.
 *
 * out = P + Q (2-D only when both are; non-rational when either is).
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_sumcpt(ControlPoint P, ControlPoint Q, ControlPoint *out);
/**
 * @brief Difference of two control points.
 *
 * out = P - Q (2-D only when both are; non-rational when either is).
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_difcpt(ControlPoint P, ControlPoint Q, ControlPoint *out);
/**
 * @brief Linear combination a P + b Q of two control points.
 *
 * out = a P + b Q (2-D only when both are; non-rational when either is).
 * @param[in]      a    the first coefficient.
 * @param[in]      P    the control point, by value.
 * @param[in]      b    the second coefficient.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_comcpt(double a, ControlPoint P, double b, ControlPoint Q, ControlPoint *out);
/**
 * @brief Componentwise linear combination of two control points.
 *
 * out = componentwise a P + b Q; the weight is P's (marker when either is non-rational).
 * @param[in]      a    the componentwise factors of P.
 * @param[in]      P    the control point, by value.
 * @param[in]      b    the componentwise factors of Q.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_vcocpt(Point a, ControlPoint P, Point b, ControlPoint Q, ControlPoint *out);
/**
 * @brief Linear combination a P + b Q + c R + d S of four control points.
 *
 * out = a P + b Q + c R + d S (2-D or non-rational when any term is).
 * @param[in]      a    the factor of P.
 * @param[in]      P    the control point, by value.
 * @param[in]      b    the factor of Q.
 * @param[in]      Q    the control point, by value.
 * @param[in]      c    the factor of R.
 * @param[in]      R    the control point, by value.
 * @param[in]      d    the factor of S.
 * @param[in]      S    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_bilcpt(double a, ControlPoint P, double b, ControlPoint Q, double c,
                     ControlPoint R, double d, ControlPoint S, ControlPoint *out);
/**
 * @brief Control point O + a X + b Y (point on a circle frame).
 *
 * out = O + a X + b Y (2-D or non-rational when any term is).
 * @param[in]      O    the control point, by value.
 * @param[in]      a    the factor of X.
 * @param[in]      X    the control point, by value.
 * @param[in]      b    the factor of Y.
 * @param[in]      Y    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_circpt(ControlPoint O, double a, ControlPoint X, double b, ControlPoint Y,
                     ControlPoint *out);
/**
 * @brief Add a multiple of a control point: P += s Q.
 *
 * *P += s Q; Q alone decides whether *P is 2-D and non-rational.
 * @param[in]      s  the scale factor.
 * @param[in]      Q  the control point, by value.
 * @param[in,out]  P  the control point updated; not null.
 */
KW_API void A_updcpt(double s, ControlPoint Q, ControlPoint *P);
/**
 * @brief Control point plus a point (coordinates only).
 *
 * out = P + Q on the coordinates; P's z marker and weight are kept.
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_sumpcp(ControlPoint P, Point Q, ControlPoint *out);
/**
 * @brief Control point minus a point (coordinates only).
 *
 * out = P - Q on the coordinates; P's z marker and weight are kept.
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_difpcp(ControlPoint P, Point Q, ControlPoint *out);
/**
 * @brief Sum of two points.
 *
 * Points, no markers: out = P + Q.
 * @param[in]      P    the point, by value.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_sumpoi(Point P, Point Q, Point *out);
/**
 * @brief Difference of two points.
 *
 * out = P - Q.
 * @param[in]      P    the point, by value.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_difpoi(Point P, Point Q, Point *out);
/**
 * @brief Linear combination a P + b Q of two points.
 *
 * out = a P + b Q.
 * @param[in]      a    the first coefficient.
 * @param[in]      P    the point, by value.
 * @param[in]      b    the second coefficient.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_compoi(double a, Point P, double b, Point Q, Point *out);
/**
 * @brief Linear combination a P + b Q + c R + d S of four points.
 *
 * out = a P + b Q + c R + d S.
 * @param[in]      a    the factor of P.
 * @param[in]      P    the point, by value.
 * @param[in]      b    the factor of Q.
 * @param[in]      Q    the point, by value.
 * @param[in]      c    the factor of R.
 * @param[in]      R    the point, by value.
 * @param[in]      d    the factor of S.
 * @param[in]      S    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_bilpoi(double a, Point P, double b, Point Q, double c, Point R, double d,
                     Point S, Point *out);
/**
 * @brief Point O + a X + b Y (point on a circle frame).
 *
 * out = O + a X + b Y.
 * @param[in]      O    the point, by value.
 * @param[in]      a    the factor of X.
 * @param[in]      X    the point, by value.
 * @param[in]      b    the factor of Y.
 * @param[in]      Y    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_cirpoi(Point O, double a, Point X, double b, Point Y, Point *out);
/**
 * @brief Add a multiple of a point: P += s Q.
 *
 * *P += s Q.
 * @param[in]      s  the scale factor.
 * @param[in]      Q  the point, by value.
 * @param[in,out]  P  the point updated; not null.
 */
KW_API void A_updpoi(double s, Point Q, Point *P);
/**
 * @brief Componentwise linear combination of two points.
 *
 * out = componentwise a P + b Q.
 * @param[in]      a    the componentwise factors of P.
 * @param[in]      P    the point, by value.
 * @param[in]      b    the componentwise factors of Q.
 * @param[in]      Q    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_vcopoi(Point a, Point P, Point b, Point Q, Point *out);

/**
 * @brief Scale a control point, weight included.
 *
 * out = s P, weight included; markers kept.
 * @param[in]      s    the scale factor.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_scacpt(double s, ControlPoint P, ControlPoint *out);
/**
 * @brief Scale the coordinates of a control point, weight kept.
 *
 * out = s P on the coordinates; z marker kept, weight copied.
 * @param[in]      s    the scale factor.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_scacpo(double s, ControlPoint P, ControlPoint *out);
/**
 * @brief Scale a point.
 *
 * out = s P.
 * @param[in]      s    the scale factor.
 * @param[in]      P    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_scapoi(double s, Point P, Point *out);

/**
 * @brief Dot product of two control points as four-vectors.
 *
 * *d = P . Q as four-vectors (z left out when either is 2-D, a missing weight counted as 1 when
 * the other has one).
 * @param[in]      P  the control point, by value.
 * @param[in]      Q  the control point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void A_dotcpt(ControlPoint P, ControlPoint Q, double *d);
/**
 * @brief Dot product of two control points without the weight term, and the weight product.
 *
 * *d = P . Q without the weight term, *w = the weight product (marker when neither is
 * rational).
 * @param[in]      P  the control point, by value.
 * @param[in]      Q  the control point, by value.
 * @param[out]     d  receives the value; not null.
 * @param[out]     w  receives the weight product (the marker when neither is rational); not
 *                    null.
 */
KW_API void A_dotcpo(ControlPoint P, ControlPoint Q, double *d, double *w);
/**
 * @brief Dot product of two points.
 *
 * *d = P . Q.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void A_dotpoi(Point P, Point Q, double *d);
/**
 * @brief Cross product of two control points.
 *
 * out = cross product of (wx, wy, wz) of P and Q (z markers read as 0), weight Pw Qw.
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_crocpo(ControlPoint P, ControlPoint Q, ControlPoint *out);
/**
 * @brief Length of a control point as a four-vector.
 *
 * *m = sqrt(A_dotcpt(P, P)).
 * @param[in]      P  the control point, by value.
 * @param[out]     m  receives the length; not null.
 */
KW_API void A_magcpt(ControlPoint P, double *m);
/**
 * @brief Length of a point (vector).
 *
 * *m = length of P.
 * @param[in]      P  the point, by value.
 * @param[out]     m  receives the length; not null.
 */
KW_API void A_magpoi(Point P, double *m);

/**
 * @brief Transform a control point by a 4x4 homogeneous matrix.
 *
 * out = P mapped by the 4x4 homogeneous transform T (weight kept).
 * @param[in]      T    the full 4x4 transform; not null.
 * @param[in]      P    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_tracpt(RealMatrix *T, ControlPoint P, ControlPoint *out);
/**
 * @brief Transform a point by a 4x4 homogeneous matrix.
 *
 * out = P mapped by the 4x4 homogeneous transform T.
 * @param[in]      T    the full 4x4 transform; not null.
 * @param[in]      P    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_trapoi(RealMatrix *T, Point P, Point *out);
/**
 * @brief Translate a control point.
 *
 * out = P translated by D in Euclidean space (weight kept).
 * @param[in]      P    the control point, by value.
 * @param[in]      D    the translation.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_trlcpt(ControlPoint P, Point D, ControlPoint *out);
/**
 * @brief Scale a control point about a centre by per-axis factors.
 *
 * out = P scaled about O by the per-axis factors S (weight kept).
 * @param[in]      P    the control point, by value.
 * @param[in]      O    the centre.
 * @param[in]      S    the factors along x, y and z.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void A_sclcpt(ControlPoint P, Point O, Point S, ControlPoint *out);

/* ==== Vector primitives =============================================== */
/* (section: vector primitives) */
/* 3-D vectors on Points; markers are not interpreted. */

/**
 * @brief Make a vector from three coordinates.
 *
 * out = (x, y, z).
 * @param[in]      x    the x coordinate.
 * @param[in]      y    the y coordinate.
 * @param[in]      z    the z coordinate.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecmak(double x, double y, double z, Point *out);
/**
 * @brief Copy a vector.
 *
 * out = copy of v.
 * @param[in]      v    the vector.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_veccop(Point v, Point *out);
/**
 * @brief Sum of two vectors.
 *
 * out = u + v.
 * @param[in]      u    the point, by value.
 * @param[in]      v    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecsum(Point u, Point v, Point *out);
/**
 * @brief Difference of two vectors.
 *
 * out = u - v.
 * @param[in]      u    the point, by value.
 * @param[in]      v    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecdif(Point u, Point v, Point *out);
/**
 * @brief Direction from one point to another (v - u).
 *
 * out = v - u, the direction from u to v.
 * @param[in]      u    the point, by value.
 * @param[in]      v    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecdir(Point u, Point v, Point *out);
/**
 * @brief Difference of the Euclidean points of two control points.
 *
 * out = A_euclid(P) - A_euclid(Q).
 * @param[in]      P    the control point, by value.
 * @param[in]      Q    the control point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecdcp(ControlPoint P, ControlPoint Q, Point *out);
/**
 * @brief Linear combination a u + b v of two vectors.
 *
 * out = a u + b v.
 * @param[in]      a    the first coefficient.
 * @param[in]      u    the point, by value.
 * @param[in]      b    the second coefficient.
 * @param[in]      v    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_veccmb(double a, Point u, double b, Point v, Point *out);
/**
 * @brief Point plus a multiple of a vector, P + s V.
 *
 * out = P + s V.
 * @param[in]      P    the point, by value.
 * @param[in]      s    the scale factor.
 * @param[in]      V    the vector.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecpfv(Point P, double s, Point V, Point *out);
/**
 * @brief Scale a vector.
 *
 * out = s v.
 * @param[in]      v    the vector.
 * @param[in]      s    the scale factor.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecsca(Point v, double s, Point *out);
/**
 * @brief Scale a vector given by pointer.
 *
 * *out = s (*v); out may be v.
 * @param[in]      v    the vector; not null.
 * @param[in]      s    the scale factor.
 * @param[out]     out  receives s (*v); may be v; not null.
 */
KW_API void G_vecscp(Point *v, double s, Point *out);
/**
 * @brief Reverse a vector.
 *
 * out = -v.
 * @param[in]      v    the vector.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecrev(Point v, Point *out);
/**
 * @brief Reverse a vector in place.
 *
 * *v = -(*v).
 * @param[in,out]  v  the vector; not null.
 */
KW_API void G_vecrvp(Point *v);
/**
 * @brief Perpendicular of a vector in the xy plane, (-vy, vx, 0).
 *
 * out = (-vy, vx, 0).
 * @param[in]      v    the vector.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecper(Point v, Point *out);
/**
 * @brief Dot product of two vectors.
 *
 * *d = u . v.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_vecdot(Point u, Point v, double *d);
/**
 * @brief Dot product of two vectors given by pointer.
 *
 * *d = (*u) . (*v).
 * @param[in]      u  the first vector; not null.
 * @param[in]      v  the second vector; not null.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_vecdop(Point *u, Point *v, double *d);
/**
 * @brief Cross product of two vectors.
 *
 * out = u x v.
 * @param[in]      u    the point, by value.
 * @param[in]      v    the point, by value.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_veccro(Point u, Point v, Point *out);
/**
 * @brief Cross product of two vectors given by pointer.
 *
 * *out = (*u) x (*v); out may be u or v.
 * @param[in]      u    the first vector; not null.
 * @param[in]      v    the second vector; not null.
 * @param[out]     out  receives (*u) x (*v); may be u or v; not null.
 */
KW_API void G_veccrp(Point *u, Point *v, Point *out);
/**
 * @brief Triple product (u x v) . w.
 *
 * *d = (u x v) . w.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @param[in]      w  the third vector.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_vecmix(Point u, Point v, Point w, double *d);
/**
 * @brief Length of a vector.
 *
 * *m = |v|.
 * @param[in]      v  the vector.
 * @param[out]     m  receives the length; not null.
 */
KW_API void G_vecmag(Point v, double *m);
/**
 * @brief Length of a vector given by pointer.
 *
 * *m = |*v|.
 * @param[in]      v  the vector; not null.
 * @param[out]     m  receives the length; not null.
 */
KW_API void G_vecmap(Point *v, double *m);
/**
 * @brief Normalise a vector (unit vector and length).
 *
 * out = v / |v|, *m = |v|; 0, or 1 with error 17 for a zero vector.
 * @param[in]      v    the vector.
 * @param[out]     out  receives v / |v|; not null.
 * @param[out]     m    receives |v|; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNOR": a zero vector.
 */
KW_API short G_vecnor(Point v, Point *out, double *m);
/**
 * @brief Normalise a vector in place.
 *
 * *v = *v / |*v|; 0, or 1 with error 17 for a zero vector.
 * @param[in,out]  v  the vector; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECNIP": a zero vector.
 */
KW_API short G_vecnip(Point *v);
/**
 * @brief Cosine of the angle between two vectors.
 *
 * *c = cosine of the angle between u and v; 0, or 1 with error 17.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @param[out]     c  receives the cosine; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECCOS": a zero-length or degenerate direction.
 */
KW_API short G_veccos(Point u, Point v, double *c);
/**
 * @brief Angle between two vectors in degrees, 0..180.
 *
 * *a = angle between u and v in degrees, 0..180; 0, or 1 with error 17.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @param[out]     a  receives the angle in degrees; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECANG": a zero-length or degenerate direction.
 */
KW_API short G_vecang(Point u, Point v, double *a);
/**
 * @brief Directed angle from one vector to another in degrees, [0, 360) about +z.
 *
 * *a = angle from u to v in degrees, [0, 360) counter-clockwise about +z; 0, or 1 with error
 * 17.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @param[out]     a  receives the angle in degrees; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 17 "G_VECDAN": a zero-length or degenerate direction.
 */
KW_API short G_vecdan(Point u, Point v, double *a);
/**
 * @brief Turn a vector to the side of a reference vector.
 *
 * out = v when r . v >= 0, else -v.
 * @param[in]      r    the reference vector.
 * @param[in]      v    the vector.
 * @param[out]     out  receives the result; may be an input's own storage only where stated;
 *                      not null.
 */
KW_API void G_vecrwv(Point r, Point v, Point *out);
/**
 * @brief Turn a vector to the side of a reference vector, in place.
 *
 * Negate *v when r . (*v) < 0.
 * @param[in]      r  the reference vector.
 * @param[in,out]  v  the vector; not null.
 */
KW_API void G_vecrwp(Point r, Point *v);
/**
 * @brief Test whether two points are equal coordinate by coordinate.
 *
 * 1 when P and Q are equal coordinate by coordinate, else 0.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @return 1 when equal, else 0.
 */
KW_API long G_arepos(Point P, Point Q);
/**
 * @brief Test whether two vectors point to the same side (u . v >= 0).
 *
 * 1 when u . v >= 0, else 0.
 * @param[in]      u  the point, by value.
 * @param[in]      v  the point, by value.
 * @return 1 when u . v >= 0, else 0.
 */
KW_API long G_arevps(Point u, Point v);

/* ==== Small geometric records ========================================= */
/* (section: geometric records) */

/**
 * @brief Make a line (or segment) from a base point and a direction.
 *
 * Fill a line from base and direction; flag 1 makes it the segment base .. base + direction.
 * @param[out]     line     the line; not null.
 * @param[in]      base     the base point.
 * @param[in]      dir      the direction.
 * @param[in]      bounded  1 makes the segment base .. base + dir, 0 the unbounded line.
 */
KW_API void G_makln2(Line *line, Point base, Point dir, short bounded);
/**
 * @brief Make a line (or segment) through two points.
 *
 * Fill a line from P towards Q (direction Q - P).
 * @param[out]     line     the line; not null.
 * @param[in]      P        the base point.
 * @param[in]      Q        the second point (direction Q - P).
 * @param[in]      bounded  1 makes the segment P .. Q, 0 the unbounded line.
 */
KW_API void G_makln1(Line *line, Point P, Point Q, short bounded);
/**
 * @brief Read the base, direction and bounded flag of a line.
 *
 * Read base, direction and bounded flag of a line.
 * @param[in]      line     the line; not null.
 * @param[out]     base     receives the base point; not null.
 * @param[out]     dir      receives the direction; not null.
 * @param[out]     bounded  receives the bounded flag; not null.
 */
KW_API void G_linbre(Line *line, Point *base, Point *dir, short *bounded);
/**
 * @brief Read the direction of a line.
 * @param[in]      line  the line; not null.
 * @param[out]     dir   receives the direction; not null.
 */
KW_API void G_lindir(Line *line, Point *dir);
/**
 * @brief Set the bounded flag of a line.
 * @param[in,out]  line     the line; not null.
 * @param[in]      bounded  1 segment, 0 unbounded.
 */
KW_API void G_linsfl(Line *line, short bounded);
/**
 * @brief Make a plane from a point and a normal.
 *
 * Fill a plane from a point and a normal.
 * @param[out]     plane  the plane; not null.
 * @param[in]      P      a point of the plane.
 * @param[in]      N      the normal (not normalised).
 */
KW_API void G_makpln(Plane *plane, Point P, Point N);
/**
 * @brief Read the point and normal of a plane.
 *
 * Read point and normal of a plane.
 * @param[in]      plane  the plane; not null.
 * @param[out]     P      receives the point; not null.
 * @param[out]     N      receives the normal; not null.
 */
KW_API void G_plnbre(Plane *plane, Point *P, Point *N);
/**
 * @brief Read the normal of a plane.
 * @param[in]      plane  the plane; not null.
 * @param[out]     N      receives the normal; not null.
 */
KW_API void G_plnnor(Plane *plane, Point *N);
/**
 * @brief Make a box from its six limits.
 *
 * Fill a box from its six limits.
 * @param[out]     box   the box; not null.
 * @param[in]      xmin  the lowest x.
 * @param[in]      xmax  the highest x.
 * @param[in]      ymin  the lowest y.
 * @param[in]      ymax  the highest y.
 * @param[in]      zmin  the lowest z.
 * @param[in]      zmax  the highest z.
 */
KW_API void G_boxdef(Box *box, double xmin, double xmax, double ymin, double ymax, double zmin,
                     double zmax);
/**
 * @brief Read the six limits of a box.
 * @param[in]      box   the box; not null.
 * @param[out]     xmin  receives the lowest x; not null.
 * @param[out]     xmax  receives the highest x; not null.
 * @param[out]     ymin  receives the lowest y; not null.
 * @param[out]     ymax  receives the highest y; not null.
 * @param[out]     zmin  receives the lowest z; not null.
 * @param[out]     zmax  receives the highest z; not null.
 */
KW_API void G_boxbre(Box *box, double *xmin, double *xmax, double *ymin, double *ymax,
                     double *zmin, double *zmax);
/**
 * @brief Centre of a box.
 * @param[in]      box     the box; not null.
 * @param[out]     centre  receives the centre; not null.
 */
KW_API void G_boxcen(Box *box, Point *centre);
/**
 * @brief Diagonal length of a box.
 *
 * Length of the diagonal from the low corner to the high corner.
 * @param[in]      box  the box; not null.
 * @param[out]     d    receives the value; not null.
 */
KW_API void G_boxdia(Box *box, double *d);
/**
 * @brief Extents of a box along x, y and z.
 *
 * Absolute extents of a box along x, y and z.
 * @param[in]      box  the box; not null.
 * @param[out]     dx   receives the x extent; not null.
 * @param[out]     dy   receives the y extent; not null.
 * @param[out]     dz   receives the z extent; not null.
 */
KW_API void G_boxdim(Box *box, double *dx, double *dy, double *dz);
/* Fill and read an interval. */
/**
 * @brief Make an interval.
 *
 * Fill and read an interval.
 * @param[out]     interval  the interval; not null.
 * @param[in]      low       the lower end.
 * @param[in]      high      the upper end.
 */
KW_API void G_makitv(Interval *interval, double low, double high);
/**
 * @brief Read the ends of an interval.
 *
 * Fill and read an interval.
 * @param[in]      interval  the interval; not null.
 * @param[out]     low       receives the lower end; not null.
 * @param[out]     high      receives the upper end; not null.
 */
KW_API void G_itvbre(Interval *interval, double *low, double *high);
/* Fill and read a parameter rectangle. */
/**
 * @brief Make a parameter rectangle.
 *
 * Fill and read a parameter rectangle.
 * @param[out]     rect  the rectangle; not null.
 * @param[in]      umin  the lowest u.
 * @param[in]      umax  the highest u.
 * @param[in]      vmin  the lowest v.
 * @param[in]      vmax  the highest v.
 */
KW_API void G_makrct(ParameterRectangle *rect, double umin, double umax, double vmin, double vmax);
/**
 * @brief Read the limits of a parameter rectangle.
 *
 * Fill and read a parameter rectangle.
 * @param[in]      rect  the rectangle; not null.
 * @param[out]     umin  receives the lowest u; not null.
 * @param[out]     umax  receives the highest u; not null.
 * @param[out]     vmin  receives the lowest v; not null.
 * @param[out]     vmax  receives the highest v; not null.
 */
KW_API void G_rctbre(ParameterRectangle *rect, double *umin, double *umax, double *vmin,
                     double *vmax);
/**
 * @brief The u and v intervals of a parameter rectangle.
 * @param[in]      rect  the rectangle; not null.
 * @param[out]     u     receives the u interval; not null.
 * @param[out]     v     receives the v interval; not null.
 */
KW_API void G_rctitv(ParameterRectangle *rect, Interval *u, Interval *v);
/**
 * @brief Join a point array into a polyline (not copied).
 *
 * Join a point array into a polyline of highest index n (not copied).
 * @param[out]     polyline  the polyline; not null.
 * @param[in]      n         the highest point index.
 * @param[in]      points    the n + 1 points; not null.
 */
KW_API void G_makppl(PointPolyline *polyline, long n, Point *points);
/**
 * @brief Set the highest index of a polyline.
 *
 * Set the highest index of a polyline only.
 * @param[in,out]  polyline  the polyline; not null.
 * @param[in]      n         the new highest index.
 */
KW_API void G_defppl(PointPolyline *polyline, long n);
/**
 * @brief Read the highest index and the points of a polyline.
 * @param[in]      polyline  the polyline; not null.
 * @param[out]     n         receives the highest index; not null.
 * @param[out]     points    receives the polyline's own point array; not null.
 */
KW_API void G_pplbre(PointPolyline *polyline, long *n, Point **points);
/**
 * @brief Join row pointers into a point net (not copied).
 *
 * Join n+1 row pointers of m+1 points into a net (not copied).
 * @param[out]     net   the net; not null.
 * @param[in]      n     the highest row index.
 * @param[in]      m     the highest column index.
 * @param[in]      rows  the n + 1 row pointers of m + 1 points; not null.
 */
KW_API void G_makntl(PointNet *net, long n, long m, Point **rows);
/**
 * @brief Read the highest indices and the rows of a point net.
 *
 * Read the highest indices and the rows of a net.
 * @param[in]      net   the net; not null.
 * @param[out]     n     receives the highest row index; not null.
 * @param[out]     m     receives the highest column index; not null.
 * @param[out]     rows  receives the net's own row pointers; not null.
 */
KW_API void G_ntlbre(PointNet *net, long *n, long *m, Point ***rows);
/**
 * @brief Bounding box of the points of a polyline.
 *
 * Axis-parallel box of the points of a polyline (nothing written when it has no point).
 * @param[in]      polyline  the polyline; not null.
 * @param[out]     box       receives the box; not null.
 */
KW_API void G_polbox(PointPolyline *polyline, Box *box);
/**
 * @brief Bounding box of an array of points.
 *
 * Box of the points 0..n of an array (nothing written for n < 0).
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index (nothing is written for n < 0).
 * @param[out]     box     receives the box; not null.
 */
KW_API void G_po1box(Point *points, long n, Box *box);
/**
 * @brief Diagonal of the bounding box of an array of points.
 *
 * Diagonal of the box of the points 0..n of an array.
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index.
 * @param[out]     d       receives the value; not null.
 */
KW_API void G_po1ext(Point *points, long n, double *d);
/**
 * @brief Bounding box of the points of a point net.
 *
 * Box of all points of a net (nothing written when it has no point).
 * @param[in]      net  the net; not null.
 * @param[out]     box  receives the box; not null.
 */
KW_API void G_netbox(PointNet *net, Box *box);
/**
 * @brief Bounding box of a 2-D array of points.
 *
 * Box of the points [0..n][0..m] of a 2-D array.
 * @param[in]      rows  the (n + 1) x (m + 1) points; not null.
 * @param[in]      n     the highest row index.
 * @param[in]      m     the highest column index.
 * @param[out]     box   receives the box; not null.
 */
KW_API void G_po2box(Point **rows, long n, long m, Box *box);
/**
 * @brief Diagonal of the bounding box of a 2-D array of points.
 *
 * Diagonal of the box of a 2-D array of points.
 * @param[in]      rows  the (n + 1) x (m + 1) points; not null.
 * @param[in]      n     the highest row index.
 * @param[in]      m     the highest column index.
 * @param[out]     d     receives the value; not null.
 */
KW_API void G_po2ext(Point **rows, long n, long m, double *d);
/**
 * @brief Bounding box of a segment enlarged by a tolerance.
 *
 * Box of two points enlarged by tol on every side.
 * @param[in]      A    the first point.
 * @param[in]      B    the second point.
 * @param[in]      tol  the tolerance, a model-space distance (> 0).
 * @param[out]     box  receives the box; not null.
 */
KW_API void G_linbox(Point A, Point B, double tol, Box *box);
/**
 * @brief Overlap of two rectangles in the xy plane.
 *
 * Overlap of two xy rectangles: -1 apart, 0 touching within tol, else the area of the overlap.
 * @param[in]      x1min  the lowest x of the first rectangle.
 * @param[in]      x1max  the highest x of the first rectangle.
 * @param[in]      y1min  the lowest y of the first rectangle.
 * @param[in]      y1max  the highest y of the first rectangle.
 * @param[in]      x2min  the lowest x of the second rectangle.
 * @param[in]      x2max  the highest x of the second rectangle.
 * @param[in]      y2min  the lowest y of the second rectangle.
 * @param[in]      y2max  the highest y of the second rectangle.
 * @param[in]      tol    the tolerance, a model-space distance (> 0).
 * @param[out]     r      receives -1 apart, 0 touching within tol, else the overlap area; not
 *                        null.
 */
KW_API void G_bx2ovl(double x1min, double x1max, double y1min, double y1max, double x2min,
                     double x2max, double y2min, double y2max, double tol, double *r);

/* ==== Distances, line-plane intersection and projections ============== */
/* (section: distances) */

/**
 * @brief Distance between two points.
 *
 * Euclidean distance of two points.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_dispop(Point P, Point Q, double *d);
/**
 * @brief Squared distance between two points.
 *
 * Squared distance of two points.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_disqpp(Point P, Point Q, double *d);
/**
 * @brief Distance between two points in the xy plane.
 *
 * Distance of the x, y parts of two points.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_dispp2(Point P, Point Q, double *d);
/**
 * @brief Squared distance between two points in the xy plane.
 *
 * Squared distance of the x, y parts of two points.
 * @param[in]      P  the point, by value.
 * @param[in]      Q  the point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_disqp2(Point P, Point Q, double *d);
/**
 * @brief Distance between the Euclidean points of two control points.
 *
 * Distance of the Euclidean points of two control points.
 * @param[in]      P  the control point, by value.
 * @param[in]      Q  the control point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_discpp(ControlPoint P, ControlPoint Q, double *d);
/**
 * @brief Homogeneous distance between two control points.
 *
 * Homogeneous distance of two control points (z only when both are 3-D, the weight only when
 * both are rational).
 * @param[in]      P  the control point, by value.
 * @param[in]      Q  the control point, by value.
 * @param[out]     d  receives the value; not null.
 */
KW_API void G_discpo(ControlPoint P, ControlPoint Q, double *d);
/**
 * @brief Length of a polyline through points.
 *
 * Length of the polyline through points 0..n (0 for n < 1).
 * @param[in]      points  the n + 1 points; not null.
 * @param[in]      n       the highest index.
 * @param[out]     d       receives the value; not null.
 */
KW_API void G_dispol(Point *points, long n, double *d);
/**
 * @brief Length of the Euclidean control polygon.
 *
 * Length of the Euclidean polygon of control points 0..n.
 * @param[in]      points  the n + 1 control points; not null.
 * @param[in]      n       the highest index.
 * @param[out]     d       receives the value; not null.
 */
KW_API void G_discpl(ControlPoint *points, long n, double *d);
/**
 * @brief Length of a control polygon in homogeneous space.
 *
 * Length of the polygon of control points 0..n in homogeneous space.
 * @param[in]      points  the n + 1 control points; not null.
 * @param[in]      n       the highest index.
 * @param[out]     d       receives the value; not null.
 */
KW_API void G_discpw(ControlPoint *points, long n, double *d);
/**
 * @brief Value of an implicit line a x + b y + c at a point (signed distance for a unit
 *        normal).
 *
 * Value a Px + b Py + c of an implicit 2-D line at P.
 * @param[in]      a  the x coefficient.
 * @param[in]      b  the y coefficient.
 * @param[in]      c  the constant term.
 * @param[in]      P  the point.
 * @param[out]     v  receives a Px + b Py + c; not null.
 */
KW_API void G_dispnl(double a, double b, double c, Point P, double *v);
/**
 * @brief Value of an implicit plane a x + b y + c z + d at a point.
 *
 * Value a Px + b Py + c Pz + d of an implicit plane at P.
 * @param[in]      a  the x coefficient.
 * @param[in]      b  the y coefficient.
 * @param[in]      c  the z coefficient.
 * @param[in]      d  the constant term.
 * @param[in]      P  the point.
 * @param[out]     v  receives a Px + b Py + c Pz + d; not null.
 */
KW_API void G_dispnp(double a, double b, double c, double d, Point P, double *v);
/**
 * @brief Distance from a point to a segment.
 *
 * Distance from P to the segment AB; 0, or 1 on a refused division (error 11).
 * @param[in]      P  the point.
 * @param[in]      A  the start of the segment.
 * @param[in]      B  the end of the segment.
 * @param[out]     d  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_DISPAB": a numerical failure.
 */
KW_API short G_dispab(Point P, Point A, Point B, double *d);
/**
 * @brief Distance from a point to the carrier line of a segment when the foot lies on it.
 *
 * Distance from P to the carrier of AB when the foot lies on the segment, else -1; 0, or 1 on a
 * refused division (error 11).
 * @param[in]      P  the point.
 * @param[in]      A  the start of the segment.
 * @param[in]      B  the end of the segment.
 * @param[out]     d  receives the distance, or -1 when the foot lies off the segment; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_DISQAB": a numerical failure.
 */
KW_API short G_disqab(Point P, Point A, Point B, double *d);
/**
 * @brief Distance from a point to a line.
 *
 * Distance from P to the unbounded line through L; 0 or 1.
 * @param[in]      L  the line.
 * @param[in]      P  the point.
 * @param[out]     d  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_prjpln, passed on unchanged.
 */
KW_API short G_displn(Line L, Point P, double *d);
/**
 * @brief Distance from a point to a plane.
 *
 * Distance from P to a plane; 0 or 1.
 * @param[in]      S  the plane.
 * @param[in]      P  the point.
 * @param[out]     d  receives the value; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_prjppl, passed on unchanged.
 */
KW_API short G_disppl(Plane S, Point P, double *d);
/**
 * @brief Intersection of a line with a plane.
 *
 * Intersection of a line with a plane: point, line parameter, found flag (0 when parallel or
 * off a segment); 0 or 1.
 * @param[in]      L      the line.
 * @param[in]      S      the plane.
 * @param[out]     X      receives the intersection point; not null.
 * @param[out]     t      receives the line parameter; not null.
 * @param[out]     found  receives 0 when parallel or off a segment, else 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 11 "G_INTLNP": a numerical failure;
 *   - the errors of G_vecnor, passed on unchanged.
 */
KW_API short G_intlnp(Line L, Plane S, Point *X, double *t, short *found);
/**
 * @brief Foot of the perpendicular from a point on a line.
 *
 * Foot of the perpendicular from P on a line, its parameter and found flag (0 when off a
 * segment); 0 or 1.
 * @param[in]      L      the line.
 * @param[in]      P      the point.
 * @param[out]     X      receives the foot; not null.
 * @param[out]     t      receives its line parameter; not null.
 * @param[out]     found  receives 0 when the foot lies off a segment, else 1; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_intlnp, passed on unchanged.
 */
KW_API short G_prjpln(Line L, Point P, Point *X, double *t, short *found);
/**
 * @brief Orthogonal projection of a point onto a plane.
 *
 * Orthogonal projection of P onto a plane; 0 or 1.
 * @param[in]      S  the plane.
 * @param[in]      P  the point.
 * @param[out]     X  receives the projection; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - the errors of G_intlnp, passed on unchanged.
 */
KW_API short G_prjppl(Plane S, Point P, Point *X);

/* ==== Record access, copy, comparisons, representation changes ======== */
/* (section: record access) */
/* ---- Record access: pure field reads and writes, no checks ------------ */
/* Breakers and accessors hand out the record's own arrays (not copies);
 * counts are highest indices. */

/**
 * @brief Read all parts of a curve: sizes, control points, degree and knots.
 *
 * n, control points, p, m, knots of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     n      receives the highest control-point (row) index; not null.
 * @param[out]     Pw     receives the record's own control-point array (not copied); not null.
 * @param[out]     p      receives the degree (in u); not null.
 * @param[out]     m      receives the highest knot (column) index; not null.
 * @param[out]     U      receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_curbre(Curve *curve, long *n, ControlPoint **Pw, short *p, long *m, double **U);
/**
 * @brief Degree of a curve.
 *
 * The degree of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     p      receives the degree (in u); not null.
 */
KW_API void U_curdeg(Curve *curve, short *p);
/**
 * @brief Highest control-point and knot indices of a curve.
 *
 * The highest control-point and knot indices of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     n      receives the highest control-point (row) index; not null.
 * @param[out]     m      receives the highest knot (column) index; not null.
 */
KW_API void U_curind(Curve *curve, long *n, long *m);
/**
 * @brief Knot-vector record of a curve.
 *
 * The knot-vector record of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     knots  receives the knot-vector record; not null.
 */
KW_API void U_curknp(Curve *curve, KnotVector **knots);
/**
 * @brief Knots of a curve and their highest index.
 *
 * The highest knot index and the knots of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     m      receives the highest knot (column) index; not null.
 * @param[out]     U      receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_curknt(Curve *curve, long *m, double **U);
/**
 * @brief Control points of a curve and their highest index.
 *
 * The highest control-point index and the control points of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     n      receives the highest control-point (row) index; not null.
 * @param[out]     Pw     receives the record's own control-point array (not copied); not null.
 */
KW_API void U_curpol(Curve *curve, long *n, ControlPoint **Pw);
/**
 * @brief Control-point and knot arrays of a curve.
 *
 * The control-point and knot arrays of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     Pw     receives the record's own control-point array (not copied); not null.
 * @param[out]     U      receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_curpwu(Curve *curve, ControlPoint **Pw, double **U);
/**
 * @brief Control points, knot-vector record and knots of a curve.
 *
 * The control points, the knot-vector record and the knots of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     Pw     receives the record's own control-point array (not copied); not null.
 * @param[out]     knots  receives the knot-vector record; not null.
 * @param[out]     U      receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_curpku(Curve *curve, ControlPoint **Pw, KnotVector **knots, double **U);
/**
 * @brief Polygon record, degree and knot-vector record of a curve.
 *
 * The polygon record, the degree and the knot-vector record of a curve.
 * @param[in]      curve    the curve; a valid non-empty record; not null.
 * @param[out]     polygon  receives the polygon record; not null.
 * @param[out]     p        receives the degree (in u); not null.
 * @param[out]     knots    receives the knot-vector record; not null.
 */
KW_API void U_curppk(Curve *curve, ControlPolygon **polygon, short *p, KnotVector **knots);
/**
 * @brief Parameter range of a curve: its first and last knot.
 *
 * The first and the last knot of a curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     a      receives U[0]; not null.
 * @param[out]     b      receives U[m]; not null.
 */
KW_API void U_curpar(Curve *curve, double *a, double *b);
/**
 * @brief Replace the control-point and knot arrays of a curve (sizes kept).
 * @param[in,out]  curve  the curve; not null.
 * @param[in]      Pw     the new control points; not null.
 * @param[in]      U      the new knots; not null.
 */
KW_API void U_curspu(Curve *curve, ControlPoint *Pw, double *U);
/**
 * @brief Clamp a parameter into the knot range of a curve.
 *
 * Clamp *u into [U[0], U[m]] of the curve.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in,out]  u      the parameter; not null.
 */
KW_API void U_curpcl(Curve *curve, double *u);

/**
 * @brief Read all parts of a surface: sizes, control net, degrees and knots.
 *
 * n, m, rows, p, q, mu, mv, u knots, v knots of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     n        receives the highest control-point (row) index; not null.
 * @param[out]     m        receives the highest knot (column) index; not null.
 * @param[out]     Pw       receives the record's own control-point array (not copied); not
 *                          null.
 * @param[out]     p        receives the degree (in u); not null.
 * @param[out]     q        receives the degree in v; not null.
 * @param[out]     mu       receives the highest u-knot index; not null.
 * @param[out]     mv       receives the highest v-knot index; not null.
 * @param[out]     U        receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V        receives the record's own v knot array (not copied); not null.
 */
KW_API void U_surbre(Surface *surface, long *n, long *m, ControlPoint ***Pw, short *p, short *q,
                     long *mu, long *mv, double **U, double **V);
/**
 * @brief Degrees of a surface.
 *
 * The degrees of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     p        receives the degree (in u); not null.
 * @param[out]     q        receives the degree in v; not null.
 */
KW_API void U_surdeg(Surface *surface, short *p, short *q);
/**
 * @brief Highest row, column and knot indices of a surface.
 *
 * The highest row, column and knot indices of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     n        receives the highest control-point (row) index; not null.
 * @param[out]     m        receives the highest knot (column) index; not null.
 * @param[out]     mu       receives the highest u-knot index; not null.
 * @param[out]     mv       receives the highest v-knot index; not null.
 */
KW_API void U_surind(Surface *surface, long *n, long *m, long *mu, long *mv);
/**
 * @brief Knot-vector records of a surface.
 *
 * The u and v knot-vector records of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     uknots   receives the u knot-vector record; not null.
 * @param[out]     vknots   receives the v knot-vector record; not null.
 */
KW_API void U_surknp(Surface *surface, KnotVector **uknots, KnotVector **vknots);
/**
 * @brief Knots of a surface and their highest indices.
 *
 * The highest knot indices and the knots of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     mu       receives the highest u-knot index; not null.
 * @param[out]     mv       receives the highest v-knot index; not null.
 * @param[out]     U        receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V        receives the record's own v knot array (not copied); not null.
 */
KW_API void U_surknt(Surface *surface, long *mu, long *mv, double **U, double **V);
/**
 * @brief Control net of a surface and its highest indices.
 *
 * The highest row and column indices and the rows of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     n        receives the highest control-point (row) index; not null.
 * @param[out]     m        receives the highest knot (column) index; not null.
 * @param[out]     Pw       receives the record's own row pointers (not copied); not null.
 */
KW_API void U_surnet(Surface *surface, long *n, long *m, ControlPoint ***Pw);
/**
 * @brief Row pointers and knot arrays of a surface.
 *
 * The rows and the two knot arrays of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     Pw       receives the record's own row pointers (not copied); not null.
 * @param[out]     U        receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V        receives the record's own v knot array (not copied); not null.
 */
KW_API void U_surpwu(Surface *surface, ControlPoint ***Pw, double **U, double **V);
/**
 * @brief Rows, knot-vector records and knots of a surface.
 *
 * The rows, both knot-vector records and both knot arrays of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     Pw       receives the record's own row pointers (not copied); not null.
 * @param[out]     uknots   receives the u knot-vector record; not null.
 * @param[out]     vknots   receives the v knot-vector record; not null.
 * @param[out]     U        receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V        receives the record's own v knot array (not copied); not null.
 */
KW_API void U_surpku(Surface *surface, ControlPoint ***Pw, KnotVector **uknots,
                     KnotVector **vknots, double **U, double **V);
/**
 * @brief Net record, degrees and knot-vector records of a surface.
 *
 * The net record, the degrees and the knot-vector records of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     net      receives the net record; not null.
 * @param[out]     p        receives the degree (in u); not null.
 * @param[out]     q        receives the degree in v; not null.
 * @param[out]     uknots   receives the u knot-vector record; not null.
 * @param[out]     vknots   receives the v knot-vector record; not null.
 */
KW_API void U_surnpk(Surface *surface, ControlNet **net, short *p, short *q,
                     KnotVector **uknots, KnotVector **vknots);
/**
 * @brief Parameter ranges of a surface: its end knots.
 *
 * The end knots U[0], U[mu], V[0], V[mv] of a surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     u0       receives U[0]; not null.
 * @param[out]     u1       receives U[mu]; not null.
 * @param[out]     v0       receives V[0]; not null.
 * @param[out]     v1       receives V[mv]; not null.
 */
KW_API void U_surpar(Surface *surface, double *u0, double *u1, double *v0, double *v1);
/**
 * @brief Replace the rows and knot arrays of a surface (sizes kept).
 *
 * Replace the rows and the two knot arrays of a surface (sizes kept).
 * @param[in,out]  surface  the surface; not null.
 * @param[in]      Pw       the new row pointers; not null.
 * @param[in]      U        the new u knots; not null.
 * @param[in]      V        the new v knots; not null.
 */
KW_API void U_surspu(Surface *surface, ControlPoint **Pw, double *U, double *V);
/**
 * @brief Clamp parameters into the knot ranges of a surface.
 *
 * Clamp *u and *v into the end knots of the surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in,out]  u        the u parameter; not null.
 * @param[in,out]  v        the v parameter; not null.
 */
KW_API void U_surpcl(Surface *surface, double *u, double *v);

/**
 * @brief Read all parts of a curve function: sizes, coefficients, degree and knots.
 *
 * n, coefficients, p, m, knots of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     f         receives the record's own coefficient array (not copied); not null.
 * @param[out]     p         receives the degree (in u); not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_cfnbre(CurveFunction *function, long *n, double **f, short *p, long *m,
                     double **U);
/**
 * @brief Degree of a curve function.
 *
 * The degree of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     p         receives the degree (in u); not null.
 */
KW_API void U_cfndeg(CurveFunction *function, short *p);
/**
 * @brief Highest coefficient and knot indices of a curve function.
 *
 * The highest coefficient and knot indices of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 */
KW_API void U_cfnind(CurveFunction *function, long *n, long *m);
/**
 * @brief Knot-vector record of a curve function.
 *
 * The knot-vector record of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     knots     receives the knot-vector record; not null.
 */
KW_API void U_cfnknp(CurveFunction *function, KnotVector **knots);
/**
 * @brief Knots of a curve function and their highest index.
 *
 * The highest knot index and the knots of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_cfnknt(CurveFunction *function, long *m, double **U);
/**
 * @brief Coefficients of a curve function and their highest index.
 *
 * The highest coefficient index and the coefficients of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     f         receives the record's own coefficient array (not copied); not null.
 */
KW_API void U_cfncvl(CurveFunction *function, long *n, double **f);
/**
 * @brief Coefficient and knot arrays of a curve function.
 *
 * The coefficient and knot arrays of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     f         receives the record's own coefficient array (not copied); not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_cfnfuu(CurveFunction *function, double **f, double **U);
/**
 * @brief Coefficients, knot-vector record and knots of a curve function.
 *
 * The coefficients, the knot-vector record and the knots of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     f         receives the record's own coefficient array (not copied); not null.
 * @param[out]     knots     receives the knot-vector record; not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_cfnfku(CurveFunction *function, double **f, KnotVector **knots, double **U);
/**
 * @brief Coefficient record, degree and knot-vector record of a curve function.
 *
 * The coefficient record, the degree and the knot record of a curve function.
 * @param[in]      function  the curve function; a valid non-empty record; not null.
 * @param[out]     vector    receives the coefficient record; not null.
 * @param[out]     p         receives the degree (in u); not null.
 * @param[out]     knots     receives the knot-vector record; not null.
 */
KW_API void U_cfncpk(CurveFunction *function, CoefficientVector **vector, short *p,
                     KnotVector **knots);
/**
 * @brief Replace the coefficient and knot arrays of a curve function (sizes kept).
 * @param[in,out]  function  the function; not null.
 * @param[in]      f         the new coefficients; not null.
 * @param[in]      U         the new knots; not null.
 */
KW_API void U_cfnsfu(CurveFunction *function, double *f, double *U);

/**
 * @brief Read all parts of a surface function: sizes, coefficients, degrees and knots.
 *
 * n, m, coefficient rows, p, q, mu, mv, u knots, v knots of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 * @param[out]     f         receives the record's own coefficient rows (not copied); not null.
 * @param[out]     p         receives the degree (in u); not null.
 * @param[out]     q         receives the degree in v; not null.
 * @param[out]     mu        receives the highest u-knot index; not null.
 * @param[out]     mv        receives the highest v-knot index; not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V         receives the record's own v knot array (not copied); not null.
 */
KW_API void U_sfnbre(SurfaceFunction *function, long *n, long *m, double ***f, short *p,
                     short *q, long *mu, long *mv, double **U, double **V);
/**
 * @brief Degrees of a surface function.
 *
 * The degrees of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     p         receives the degree (in u); not null.
 * @param[out]     q         receives the degree in v; not null.
 */
KW_API void U_sfndeg(SurfaceFunction *function, short *p, short *q);
/**
 * @brief Highest row, column and knot indices of a surface function.
 *
 * The highest row, column and knot indices of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 * @param[out]     mu        receives the highest u-knot index; not null.
 * @param[out]     mv        receives the highest v-knot index; not null.
 */
KW_API void U_sfnind(SurfaceFunction *function, long *n, long *m, long *mu, long *mv);
/**
 * @brief Knot-vector records of a surface function.
 *
 * The u and v knot-vector records of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     uknots    receives the u knot-vector record; not null.
 * @param[out]     vknots    receives the v knot-vector record; not null.
 */
KW_API void U_sfnknp(SurfaceFunction *function, KnotVector **uknots, KnotVector **vknots);
/**
 * @brief Knots of a surface function and their highest indices.
 *
 * The highest knot indices and the knots of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     mu        receives the highest u-knot index; not null.
 * @param[out]     mv        receives the highest v-knot index; not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V         receives the record's own v knot array (not copied); not null.
 */
KW_API void U_sfnknt(SurfaceFunction *function, long *mu, long *mv, double **U, double **V);
/**
 * @brief Coefficient rows of a surface function and their highest indices.
 *
 * The highest row and column indices and the coefficient rows.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     n         receives the highest control-point (row) index; not null.
 * @param[out]     m         receives the highest knot (column) index; not null.
 * @param[out]     f         receives the record's own coefficient rows (not copied); not null.
 */
KW_API void U_sfnsvl(SurfaceFunction *function, long *n, long *m, double ***f);
/**
 * @brief Coefficient rows and knot arrays of a surface function.
 *
 * The coefficient rows and the two knot arrays of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     f         receives the record's own coefficient rows (not copied); not null.
 * @param[out]     U         receives the record's own (u) knot array (not copied); not null.
 * @param[out]     V         receives the record's own v knot array (not copied); not null.
 */
KW_API void U_sfnfuv(SurfaceFunction *function, double ***f, double **U, double **V);
/**
 * @brief Coefficient record, degrees and knot-vector records of a surface function.
 *
 * The coefficient record, the degrees and the knot records of a surface function.
 * @param[in]      function  the surface function; a valid non-empty record; not null.
 * @param[out]     net       receives the coefficient-net record; not null.
 * @param[out]     p         receives the degree (in u); not null.
 * @param[out]     q         receives the degree in v; not null.
 * @param[out]     uknots    receives the u knot-vector record; not null.
 * @param[out]     vknots    receives the v knot-vector record; not null.
 */
KW_API void U_sfnspk(SurfaceFunction *function, CoefficientNet **net, short *p, short *q,
                     KnotVector **uknots, KnotVector **vknots);
/**
 * @brief Replace the coefficient rows and knot arrays of a surface function (sizes kept).
 *
 * Replace the coefficient rows and the knot arrays (sizes kept).
 * @param[in,out]  function  the function; not null.
 * @param[in]      f         the new coefficient rows; not null.
 * @param[in]      U         the new u knots; not null.
 * @param[in]      V         the new v knots; not null.
 */
KW_API void U_sfnsfu(SurfaceFunction *function, double **f, double *U, double *V);

/**
 * @brief Highest index and knots of a knot vector.
 *
 * The highest index and the knots of a knot vector.
 * @param[in]      knots  the knot vector; not null.
 * @param[out]     m      receives the highest knot (column) index; not null.
 * @param[out]     U      receives the record's own (u) knot array (not copied); not null.
 */
KW_API void U_kntbre(KnotVector *knots, long *m, double **U);
/**
 * @brief Highest index and control points of a control polygon.
 *
 * The highest index and the control points of a polygon.
 * @param[in]      polygon  the polygon; not null.
 * @param[out]     n        receives the highest control-point (row) index; not null.
 * @param[out]     Pw       receives the record's own control-point array (not copied); not
 *                          null.
 */
KW_API void U_polbre(ControlPolygon *polygon, long *n, ControlPoint **Pw);
/**
 * @brief Highest indices and rows of a control net.
 *
 * The highest row and column indices and the rows of a net.
 * @param[in]      net  the net; not null.
 * @param[out]     n    receives the highest control-point (row) index; not null.
 * @param[out]     m    receives the highest knot (column) index; not null.
 * @param[out]     Pw   receives the record's own row pointers (not copied); not null.
 */
KW_API void U_netbre(ControlNet *net, long *n, long *m, ControlPoint ***Pw);

/* ---- Copy and compaction --------------------------------------------- */
/* 0, or 1 with error 9 (target too small, under the copying routine's
 * name) or 15. An empty target is allocated on the stack. */

/**
 * @brief Copy a curve into another record.
 *
 * Copy a curve into target.
 * @param[in]      source  the curve to copy; a valid non-empty record; not null.
 * @param[out]     target  the copy: an empty record gets storage on the stack, a filled one
 *                         must be large enough (error 9); not null.
 * @param[in,out]  stack   the stack on which the copy's storage is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CURCOP": a pre-allocated result too small;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by the
 *     allocator).
 */
KW_API short U_curcop(Curve *source, Curve *target, AllocationStack *stack);
/**
 * @brief Copy a surface into another record.
 *
 * Copy a surface into target.
 * @param[in]      source  the surface to copy; a valid non-empty record; not null.
 * @param[out]     target  the copy: an empty record gets storage on the stack, a filled one
 *                         must be large enough (error 9); not null.
 * @param[in,out]  stack   the stack on which the copy's storage is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_SURCOP": a pre-allocated result too small;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET": out of memory (reported by the
 *     allocator).
 */
KW_API short U_surcop(Surface *source, Surface *target, AllocationStack *stack);
/**
 * @brief Copy a curve function into another record.
 *
 * Copy a curve function into target.
 * @param[in]      source  the curve function to copy; a valid non-empty record; not null.
 * @param[out]     target  the copy: an empty record gets storage on the stack, a filled one
 *                         must be large enough (error 9); not null.
 * @param[in,out]  stack   the stack on which the copy's storage is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CFNCOP": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT": out of memory (reported by the
 *     allocator).
 */
KW_API short U_cfncop(CurveFunction *source, CurveFunction *target, AllocationStack *stack);
/**
 * @brief Copy a surface function into another record.
 *
 * Copy a surface function into target.
 * @param[in]      source  the surface function to copy; a valid non-empty record; not null.
 * @param[out]     target  the copy: an empty record gets storage on the stack, a filled one
 *                         must be large enough (error 9); not null.
 * @param[in,out]  stack   the stack on which the copy's storage is prepared; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_SFNCOP": a pre-allocated result too small;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETSVS": out of memory (reported by the
 *     allocator).
 */
KW_API short U_sfncop(SurfaceFunction *source, SurfaceFunction *target,
                      AllocationStack *stack);
/**
 * @brief Copy a knot vector.
 *
 * Copy a knot vector into *target (a null *target gets a new one).
 * @param[in]      source  the knot vector; not null.
 * @param[in,out]  target  the copy: a null *target gets a new record on the stack; not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_KNTCOP": a pre-allocated result too small;
 *   - 15 "U_KNTCOP": out of memory;
 *   - the errors of U_kntchk, passed on unchanged.
 */
KW_API short U_kntcop(KnotVector *source, KnotVector **target, AllocationStack *stack);
/**
 * @brief Prepare a result knot vector for a highest index (allocate or check capacity).
 *
 * Prepare *knots for highest index m: allocate when null, else test the capacity (9) and
 * resize; 0, or 1 with error 9 or 15 under name.
 * @param[in,out]  knots  *knots null gets a new record on the stack, else its capacity is
 *                        tested and its size set; not null.
 * @param[in]      m      the highest knot index needed.
 * @param[in]      name   the reporting name stored in NERR on failure; not null; the pointer
 *                        itself is stored, so it must stay valid.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 under the name passed in name: a pre-allocated result too small;
 *   - 15 under the name passed in name: out of memory;
 *   - 15 "S_GETKNT": out of memory (reported by the allocator).
 */
KW_API short U_kntchk(KnotVector **knots, long m, const char *name, AllocationStack *stack);
/* Give a record new arrays of exactly its current sizes on the stack and
 * release the old ones from it; 0, or 1 with error 15 (record unchanged). */
/**
 * @brief Compact a curve: new arrays of exactly its sizes, the old ones released.
 *
 * Give a record new arrays of exactly its current sizes on the stack and release the old ones
 * from it; 0, or 1 with error 15 (record unchanged).
 * @param[in,out]  curve  the record, its arrays on the stack; unchanged on failure; not null.
 * @param[in,out]  stack  the stack that owns the record's arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API short U_curcmp(Curve *curve, AllocationStack *stack);
/**
 * @brief Compact a surface: new arrays of exactly its sizes, the old ones released.
 *
 * Give a record new arrays of exactly its current sizes on the stack and release the old ones
 * from it; 0, or 1 with error 15 (record unchanged).
 * @param[in,out]  surface  the record, its arrays on the stack; unchanged on failure; not null.
 * @param[in,out]  stack    the stack that owns the record's arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETC2D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator).
 */
KW_API short U_surcmp(Surface *surface, AllocationStack *stack);
/**
 * @brief Compact a curve function: new arrays of exactly its sizes, the old ones released.
 *
 * Give a record new arrays of exactly its current sizes on the stack and release the old ones
 * from it; 0, or 1 with error 15 (record unchanged).
 * @param[in,out]  function  the record, its arrays on the stack; unchanged on failure; not
 *                           null.
 * @param[in,out]  stack     the stack that owns the record's arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETR1D", "S_GETR2D": out of memory (reported by the allocator).
 */
KW_API short U_cfncmp(CurveFunction *function, AllocationStack *stack);
/**
 * @brief Compact a surface function: new arrays of exactly its sizes, the old ones released.
 *
 * Give a record new arrays of exactly its current sizes on the stack and release the old ones
 * from it; 0, or 1 with error 15 (record unchanged).
 * @param[in,out]  function  the record, its arrays on the stack; unchanged on failure; not
 *                           null.
 * @param[in,out]  stack     the stack that owns the record's arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC1D", "S_GETC2D", "S_GETR1D", "S_GETR2D": out of memory (reported by the
 *     allocator).
 */
KW_API short U_sfncmp(SurfaceFunction *function, AllocationStack *stack);

/* ---- Record predicates ------------------------------------------------ */
/* 1 (true) or 0; no error of their own. Non-empty records only. */

/**
 * @brief Test whether a curve is rational.
 *
 * 1 when the curve is rational (read from control point 0).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when control point 0 carries a weight, else 0.
 */
KW_API long U_iscurr(Curve *curve);
/**
 * @brief Test whether a surface is rational.
 *
 * 1 when the surface is rational (read from control point [0][0]).
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @return 1 when control point [0][0] carries a weight, else 0.
 */
KW_API long U_issurr(Surface *surface);
/**
 * @brief Test whether a curve is 3-D (not planar 2-D).
 *
 * 1 when the curve is 3-D (read from control point 0).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when control point 0 has a z, else 0.
 */
KW_API long U_iscur3(Curve *curve);
/**
 * @brief Test whether a curve lies in the plane z = 0.
 *
 * 1 when every stored z of the curve is exactly 0 or the z marker.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when every stored z is exactly 0 or the z marker, else 0.
 */
KW_API long U_iscuz0(Curve *curve);
/**
 * @brief Test whether a curve is closed (end control points within MTOL).
 *
 * 1 when the first and last control points are closer than MTOL (strictly).
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when the first and last control points are closer than MTOL, else 0.
 */
KW_API long U_iscurc(Curve *curve);
/**
 * @brief Test whether a surface's net is closed in u or in v.
 *
 * 1 when the net closes within MTOL in direction 1 (rows 0 and n) or 2 (columns 0 and m); 0 for
 * any other direction.
 * @param[in]      surface    the surface; a valid non-empty record; not null.
 * @param[in]      direction  1 rows 0 and n, 2 columns 0 and m.
 * @return 1 when closed within MTOL, else 0 (also for other directions).
 */
KW_API long U_issurc(Surface *surface, short direction);
/**
 * @brief Test whether a curve degenerates to a point.
 *
 * 1 when every control point lies within MTOL of their centroid.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when every control point lies within MTOL of their centroid, else 0.
 */
KW_API long U_iscurp(Curve *curve);
/**
 * @brief Test whether a surface degenerates to a point.
 *
 * 1 when every control point of the net lies within MTOL of their centroid.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @return 1 when every control point lies within MTOL of their centroid, else 0.
 */
KW_API long U_issurp(Surface *surface);
/**
 * @brief Test whether a curve degenerates to a point in homogeneous space.
 *
 * 1 when every control point lies within MTOL of their homogeneous mean.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when every control point lies within MTOL of their homogeneous mean, else 0.
 */
KW_API long U_iscup4(Curve *curve);
/**
 * @brief Test whether one side of a surface's net collapses to a point.
 *
 * 1 when the control points of side 1..4 (row 0, row n, column 0, column m) collapse to one
 * point within MTOL; 0 for any other side.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      side     the BoundarySide: 1 row 0, 2 row n, 3 column 0, 4 column m.
 * @return 1 when the side's control points lie within MTOL of one point, else 0 (also for other
 *   sides).
 */
KW_API long U_dssupl(Surface *surface, short side);
/**
 * @brief Test whether a curve is straight (control polygon on a line within a tolerance).
 *
 * 1 when the control polygon is straight within tol; 0, possibly with error 11 left by the
 * segment distance.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      tol    the tolerance, a model-space distance (> 0).
 * @return 1 when straight within tol, else 0 (possibly with error 11 left in NERR).
 *   - the errors of G_disqab, passed on unchanged.
 */
KW_API long U_iscurl(Curve *curve, double tol);
/**
 * @brief Test whether an array of points is closed (first and last within a tolerance).
 *
 * 1 when elements 0 and n of an array of Points (kind 1) or ControlPoints (kind 2) lie within
 * tol; 0 for any other kind.
 * @param[in]      points  the n + 1 Points (kind 1) or ControlPoints (kind 2); not null.
 * @param[in]      n       the highest index.
 * @param[in]      kind    1 Points, 2 ControlPoints.
 * @param[in]      tol     the tolerance, a model-space distance (> 0).
 * @return 1 when elements 0 and n lie within tol, else 0 (also for other kinds).
 */
KW_API long U_isp1dc(void *points, long n, short kind, double tol);
/**
 * @brief Test whether a 2-D array of points is closed in a direction.
 *
 * 1 when a 2-D array of Points (kind 1) or ControlPoints (kind 2) closes within tol in
 * direction 1 (rows 0, n), 2 (columns 0, m) or 3 (both); 0 for any other kind or direction.
 * @param[in]      rows       the (n + 1) x (m + 1) Points (kind 1) or ControlPoints (kind 2);
 *                            not null.
 * @param[in]      n          the highest row index.
 * @param[in]      m          the highest column index.
 * @param[in]      kind       1 Points, 2 ControlPoints.
 * @param[in]      direction  1 rows 0 and n, 2 columns 0 and m, 3 both.
 * @param[in]      tol        the tolerance, a model-space distance (> 0).
 * @return 1 when closed within tol, else 0 (also for other kinds or directions).
 */
KW_API long U_isp2dc(void **rows, long n, long m, short kind, short direction, double tol);

/* ---- Record comparisons ----------------------------------------------- */

/**
 * @brief Test whether curves are compatible (same kind, sizes and knots).
 *
 * 1 when curves 0..N agree in rationality, dimension and sizes and their knots agree within
 * PTOL.
 * @param[in]      curves  N + 1 curves; not null.
 * @param[in]      N       the highest curve index.
 * @return 1 when compatible (knots within PTOL), else 0.
 */
KW_API long U_arecco(Curve **curves, long N);
/**
 * @brief Test whether two control points coincide (homogeneous distance below MTOL).
 *
 * 1 when the homogeneous distance of P and Q is below MTOL (strictly).
 * @param[in]      P  the control point, by value.
 * @param[in]      Q  the control point, by value.
 * @return 1 when closer than MTOL, else 0.
 */
KW_API long U_arecpe(ControlPoint P, ControlPoint Q);
/**
 * @brief Test whether the weights of a curve are all equal within WTOL.
 *
 * 1 when the weights of the curve spread by less than WTOL.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return 1 when they spread by less than WTOL, else 0.
 */
KW_API long U_arecwe(Curve *curve);
/**
 * @brief Test whether the weights of a surface are all equal within WTOL.
 *
 * 1 when the weights of the surface spread by less than WTOL.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @return 1 when they spread by less than WTOL, else 0.
 */
KW_API long U_areswe(Surface *surface);

/* ---- Coincident control points ---------------------------------------- */
/* No error is recorded; the index outputs are written only on a find. */

/**
 * @brief Find coincident neighbouring control points of a curve.
 *
 * 1 with *i when control points i-1 and i lie closer than tol, else 0.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[in]      tol    the tolerance, a model-space distance (> 0).
 * @param[out]     i      receives the index i of the pair i - 1, i; not null.
 * @return 1 when a pair lies closer than tol, else 0.
 */
KW_API short E_curcpd(Curve *curve, double tol, long *i);
/**
 * @brief Find coincident neighbouring control points of a surface.
 *
 * 1 (pair [i][j-1], [i][j] in a row) or 2 (pair [i-1][j], [i][j] in a column) when two
 * neighbours lie closer than tol, rows searched first; else 0.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      tol      the tolerance, a model-space distance (> 0).
 * @param[out]     i        receives the row of the pair; not null.
 * @param[out]     j        receives the column of the pair; not null.
 * @return 1 for a pair in a row, 2 for a pair in a column, else 0.
 */
KW_API short E_surcpd(Surface *surface, double tol, long *i, long *j);
/**
 * @brief First control point of a curve that coincides with its predecessor.
 *
 * The first index i whose control point coincides with point i-1 within MTOL, or 0 when none
 * does.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @return the index i, or 0 when none does.
 */
KW_API short E_curcpe(Curve *curve);

/* ---- In-place representation changes ---------------------------------- */

/**
 * @brief Make a 2-D curve 3-D (z = 0), in place.
 *
 * Set z of every control point to 0 (coordinates otherwise untouched).
 * @param[in,out]  curve  the curve; not null.
 */
KW_API void U_cur2t3(Curve *curve);
/**
 * @brief Make a curve 2-D (z marker), in place.
 *
 * Set z of every control point to the z marker.
 * @param[in,out]  curve  the curve; not null.
 */
KW_API void U_cur3t2(Curve *curve);
/* Set the weight of every control point to 1 (coordinates untouched). */
/**
 * @brief Set every weight of a curve to 1, in place.
 *
 * Set the weight of every control point to 1 (coordinates untouched).
 * @param[in,out]  curve  the curve; not null.
 */
KW_API void U_curnrr(Curve *curve);
/**
 * @brief Set every weight of a surface to 1, in place.
 *
 * Set the weight of every control point to 1 (coordinates untouched).
 * @param[in,out]  surface  the surface; not null.
 */
KW_API void U_surnrr(Surface *surface);
/* Set the weight of every control point to the weight marker. */
/**
 * @brief Make a curve non-rational: every weight becomes the marker, in place.
 *
 * Set the weight of every control point to the weight marker.
 * @param[in,out]  curve  the curve; not null.
 */
KW_API void U_currnr(Curve *curve);
/**
 * @brief Make a surface non-rational: every weight becomes the marker, in place.
 *
 * Set the weight of every control point to the weight marker.
 * @param[in,out]  surface  the surface; not null.
 */
KW_API void U_surrnr(Surface *surface);
/* Replace every control point by its Euclidean, non-rational form. */
/**
 * @brief Replace every control point of a curve by its Euclidean, non-rational form.
 *
 * Replace every control point by its Euclidean, non-rational form.
 * @param[in,out]  curve  the curve; not null.
 */
KW_API void U_cureuc(Curve *curve);
/**
 * @brief Replace every control point of a surface by its Euclidean, non-rational form.
 *
 * Replace every control point by its Euclidean, non-rational form.
 * @param[in,out]  surface  the surface; not null.
 */
KW_API void U_sureuc(Surface *surface);
/**
 * @brief Simplify a curve's representation: drop equal weights, store a z = 0 curve as 2-D.
 *
 * Drop weights that are all equal within WTOL; with flag 1 also store a curve lying in z = 0 as
 * 2-D.
 * @param[in,out]  curve  the curve; not null.
 * @param[in]      flag   1 also stores a curve in z = 0 as 2-D.
 */
KW_API void U_currpr(Curve *curve, short flag);
/**
 * @brief Simplify a surface's representation: drop weights that are all equal.
 *
 * Drop weights that are all equal within WTOL.
 * @param[in,out]  surface  the surface; not null.
 */
KW_API void U_surrpr(Surface *surface);
/* Map the knot vector onto [low, high]; end runs set exactly. */
/**
 * @brief Re-range the knots of a curve onto an interval, in place.
 *
 * Map the knot vector onto [low, high]; end runs set exactly.
 * @param[in,out]  curve  the curve; not null.
 * @param[in]      range  the new range [low, high].
 */
KW_API void U_curkts(Curve *curve, Interval range);
/**
 * @brief Re-range the knots of a curve function onto an interval, in place.
 *
 * Map the knot vector onto [low, high]; end runs set exactly.
 * @param[in,out]  function  the function; not null.
 * @param[in]      range     the new range [low, high].
 */
KW_API void U_cfnkts(CurveFunction *function, Interval range);
/* Map the u (direction 1), v (2) or both (3) knot vectors onto the
 * rectangle's ranges; any other direction changes nothing. */
/**
 * @brief Re-range the knots of a surface onto a parameter rectangle, in place.
 *
 * Map the u (direction 1), v (2) or both (3) knot vectors onto the rectangle's ranges; any
 * other direction changes nothing.
 * @param[in,out]  surface    the surface; not null.
 * @param[in]      direction  1 u, 2 v, 3 both; other values change nothing.
 * @param[in]      range      the new ranges.
 */
KW_API void U_surkts(Surface *surface, short direction, ParameterRectangle range);
/**
 * @brief Re-range the knots of a surface function onto a parameter rectangle, in place.
 *
 * Map the u (direction 1), v (2) or both (3) knot vectors onto the rectangle's ranges; any
 * other direction changes nothing.
 * @param[in,out]  function   the function; not null.
 * @param[in]      direction  1 u, 2 v, 3 both; other values change nothing.
 * @param[in]      range      the new ranges.
 */
KW_API void U_sfnkts(SurfaceFunction *function, short direction, ParameterRectangle range);
/**
 * @brief Exchange the u and v directions of a surface (transpose the net).
 *
 * Exchange the u and v directions of a surface; 0, or 1 with error 15 (surface unchanged).
 * @param[in,out]  surface  the surface; its arrays on the stack; unchanged on failure; not
 *                          null.
 * @param[in,out]  stack    the stack that owns the surface's arrays; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 15 "S_GETC2D": out of memory (reported by the allocator).
 */
KW_API short U_swapuv(Surface *surface, AllocationStack *stack);
/**
 * @brief Make curves alike in kind: all rational when one is, all 3-D when one is.
 *
 * Make curves 0..k alike: all rational when one is, then all 3-D when one is.
 * @param[in,out]  curves  k + 1 curves; changed in place; not null.
 * @param[in]      k       the highest curve index.
 */
KW_API void U_makcco(Curve **curves, long k);
/**
 * @brief Make surfaces all rational when one is.
 *
 * Make surfaces 0..k all rational when one is.
 * @param[in,out]  surfaces  k + 1 surfaces; changed in place; not null.
 * @param[in]      k         the highest surface index.
 */
KW_API void U_maksco(Surface **surfaces, long k);

/* ---- Component split and join ----------------------------------------- */
/* 0, or 1 with error 14 (sizes differ), 9 (result too small), 7 (index
 * range) or 15. Results follow the empty/allocated output rules. */

/* Split into the non-rational numerator and, when rational, the weight
 * function (left untouched otherwise). */
/**
 * @brief Split a curve into its non-rational numerator and its weight function.
 *
 * Split into the non-rational numerator and, when rational, the weight function (left untouched
 * otherwise).
 * @param[in]      curve        the curve; a valid non-empty record; not null.
 * @param[out]     numerator    the numerator curve: an empty record or one large enough; not
 *                              null.
 * @param[out]     denominator  the weight function (rational curves only): an empty record or
 *                              one large enough; not null.
 * @param[in,out]  stack        the caller's stack (cleared with N_inurbs); results are
 *                              allocated on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CURNAD": a pre-allocated result too small;
 *   - 14 "U_CURNAD": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short U_curnad(Curve *curve, Curve *numerator, CurveFunction *denominator,
                      AllocationStack *stack);
/**
 * @brief Split a surface into its non-rational numerator and its weight function.
 *
 * Split into the non-rational numerator and, when rational, the weight function (left untouched
 * otherwise).
 * @param[in]      surface      the surface; a valid non-empty record; not null.
 * @param[out]     numerator    the numerator surface: an empty record or one large enough; not
 *                              null.
 * @param[out]     denominator  the weight function (rational surfaces only): an empty record or
 *                              one large enough; not null.
 * @param[in,out]  stack        the caller's stack (cleared with N_inurbs); results are
 *                              allocated on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_SURNAD": a pre-allocated result too small;
 *   - 14 "U_SURNAD": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETSVS": out of memory (reported by
 *     the allocator).
 */
KW_API short U_surnad(Surface *surface, Surface *numerator, SurfaceFunction *denominator,
                      AllocationStack *stack);
/* Join a numerator and a weight function (or null: non-rational). */
/**
 * @brief Join a numerator curve and a weight function into a rational curve.
 *
 * Join a numerator and a weight function (or null: non-rational).
 * @param[in]      numerator    the non-rational numerator; not null.
 * @param[in]      denominator  the weight function, or null for a non-rational result.
 * @param[out]     result       the result: an empty record (U_inicur) gets storage on the
 *                              stack, a filled one must be large enough (error 9); not null.
 * @param[in,out]  stack        the caller's stack (cleared with N_inurbs); results are
 *                              allocated on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_NADCUR": a pre-allocated result too small;
 *   - 14 "U_NADCUR": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short U_nadcur(Curve *numerator, CurveFunction *denominator, Curve *result,
                      AllocationStack *stack);
/**
 * @brief Join a numerator surface and a weight function into a rational surface.
 *
 * Join a numerator and a weight function (or null: non-rational).
 * @param[in]      numerator    the non-rational numerator; not null.
 * @param[in]      denominator  the weight function, or null for a non-rational result.
 * @param[out]     result       the result: an empty record (U_inisur) gets storage on the
 *                              stack, a filled one must be large enough (error 9); not null.
 * @param[in,out]  stack        the caller's stack (cleared with N_inurbs); results are
 *                              allocated on it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_NADSUR": a pre-allocated result too small;
 *   - 14 "U_NADSUR": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETSVS": out of memory (reported by
 *     the allocator).
 */
KW_API short U_nadsur(Surface *numerator, SurfaceFunction *denominator, Surface *result,
                      AllocationStack *stack);
/* The weight function of a curve or surface. */
/**
 * @brief Weight function (denominator) of a curve.
 *
 * The weight function of a curve or surface.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[out]     result  the result: an empty record (U_inicfn) gets storage on the stack, a
 *                         filled one must be large enough (error 9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_EXCDEN": a pre-allocated result too small;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short U_excden(Curve *curve, CurveFunction *result, AllocationStack *stack);
/**
 * @brief Weight function (denominator) of a surface.
 *
 * The weight function of a curve or surface.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     result   the result: an empty record (U_inisfn) gets storage on the stack, a
 *                          filled one must be large enough (error 9); not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_EXSDEN": a pre-allocated result too small;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETSVS": out of memory (reported by
 *     the allocator).
 */
KW_API short U_exsden(Surface *surface, SurfaceFunction *result, AllocationStack *stack);
/**
 * @brief Split a curve into coordinate functions x, y, z and w.
 *
 * Split into coordinate functions: x, y always, z when 3-D, w when rational.
 * @param[in]      curve  the curve; a valid non-empty record; not null.
 * @param[out]     x      receives x(u): an empty record or one large enough; not null.
 * @param[out]     y      receives y(u); not null.
 * @param[out]     z      receives z(u) when the curve is 3-D; not null.
 * @param[out]     w      receives w(u) when the curve is rational; not null.
 * @param[in,out]  stack  the caller's stack (cleared with N_inurbs); results are allocated on
 *                        it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CURCOR": a pre-allocated result too small;
 *   - 14 "U_CURCOR": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short U_curcor(Curve *curve, CurveFunction *x, CurveFunction *y, CurveFunction *z,
                      CurveFunction *w, AllocationStack *stack);
/**
 * @brief Split a surface into coordinate functions x, y, z and w.
 *
 * Split into coordinate functions: x, y, z always, w when rational.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[out]     x        receives x(u, v): an empty record or one large enough; not null.
 * @param[out]     y        receives y(u, v); not null.
 * @param[out]     z        receives z(u, v); not null.
 * @param[out]     w        receives w(u, v) when the surface is rational; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_SURCOR": a pre-allocated result too small;
 *   - 14 "U_SURCOR": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETSVS": out of memory (reported by
 *     the allocator).
 */
KW_API short U_surcor(Surface *surface, SurfaceFunction *x, SurfaceFunction *y,
                      SurfaceFunction *z, SurfaceFunction *w, AllocationStack *stack);
/**
 * @brief Join coordinate functions into a curve.
 *
 * Join coordinate functions; z and w may be null (2-D, non-rational).
 * @param[in]      x       the x function; not null.
 * @param[in]      y       the y function; not null.
 * @param[in]      z       the z function, or null for a 2-D curve.
 * @param[in]      w       the weight function, or null for a non-rational curve.
 * @param[out]     result  the result: an empty record (U_inicur) gets storage on the stack, a
 *                         filled one must be large enough (error 9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CORCUR": a pre-allocated result too small;
 *   - 14 "U_CORCUR": an invalid argument;
 *   - 15 "S_GETCVS", "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETPOL": out of memory (reported by
 *     the allocator).
 */
KW_API short U_corcur(CurveFunction *x, CurveFunction *y, CurveFunction *z, CurveFunction *w,
                      Curve *result, AllocationStack *stack);
/**
 * @brief Join coordinate functions into a surface.
 *
 * Join coordinate functions; w may be null (non-rational), z is required.
 * @param[in]      x       the x function; not null.
 * @param[in]      y       the y function; not null.
 * @param[in]      z       the z function; not null.
 * @param[in]      w       the weight function, or null for a non-rational surface.
 * @param[out]     result  the result: an empty record (U_inisur) gets storage on the stack, a
 *                         filled one must be large enough (error 9); not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 9 "U_CORSUR": a pre-allocated result too small;
 *   - 14 "U_CORSUR": an invalid argument;
 *   - 15 "S_GETI1D", "S_GETKN2", "S_GETKNT", "S_GETNET", "S_GETSVS": out of memory (reported by
 *     the allocator).
 */
KW_API short U_corsur(SurfaceFunction *x, SurfaceFunction *y, SurfaceFunction *z,
                      SurfaceFunction *w, Surface *result, AllocationStack *stack);
/**
 * @brief Euclidean points of a range of control points of a curve as a polyline.
 *
 * Euclidean points of control points i0..i1 as a new polyline on the stack.
 * @param[in]      curve   the curve; a valid non-empty record; not null.
 * @param[in]      i0      the first control-point index.
 * @param[in]      i1      the last control-point index, i0 <= i1 <= n.
 * @param[out]     result  receives the polyline, its points on the stack; not null.
 * @param[in,out]  stack   the caller's stack (cleared with N_inurbs); results are allocated on
 *                         it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "U_MAPCPL": i0 < 0, i1 < i0 or i1 > n;
 *   - 15 "S_GETP1D": out of memory (reported by the allocator).
 */
KW_API short U_mapcpl(Curve *curve, long i0, long i1, PointPolyline *result,
                      AllocationStack *stack);
/**
 * @brief Euclidean points of a range of a surface's net as a point net.
 *
 * Euclidean points [i0..i1][j0..j1] of the net as a new point net on the stack.
 * @param[in]      surface  the surface; a valid non-empty record; not null.
 * @param[in]      i0       the first row.
 * @param[in]      i1       the last row, i0 <= i1 <= n.
 * @param[in]      j0       the first column.
 * @param[in]      j1       the last column, j0 <= j1 <= m.
 * @param[out]     result   receives the point net, its points on the stack; not null.
 * @param[in,out]  stack    the caller's stack (cleared with N_inurbs); results are allocated on
 *                          it and stay until the caller releases it; not null.
 * @return 0 on success; 1 on failure with NERR set:
 *   - 7 "U_MAPCNT": an index or count out of range;
 *   - 15 "S_GETP2D": out of memory (reported by the allocator).
 */
KW_API short U_mapcnt(Surface *surface, long i0, long i1, long j0, long j1, PointNet *result,
                      AllocationStack *stack);

/* ==== Record predicates =============================================== */

/* 1 when the record is empty (a null part or a degree of -1), else 0. */
/**
 * @brief Test whether a curve record is empty.
 *
 * 1 when the record is empty (a null part or a degree of -1), else 0.
 * @param[in]      curve  the record; not null.
 * @return 1 when a part is null or a degree is -1, else 0.
 */
KW_API long U_iscurn(Curve *curve);
/**
 * @brief Test whether a surface record is empty.
 *
 * 1 when the record is empty (a null part or a degree of -1), else 0.
 * @param[in]      surface  the record; not null.
 * @return 1 when a part is null or a degree is -1, else 0.
 */
KW_API long U_issurn(Surface *surface);
/**
 * @brief Test whether a curve function record is empty.
 *
 * 1 when the record is empty (a null part or a degree of -1), else 0.
 * @param[in]      function  the record; not null.
 * @return 1 when a part is null or a degree is -1, else 0.
 */
KW_API long U_iscfnn(CurveFunction *function);
/**
 * @brief Test whether a surface function record is empty.
 *
 * 1 when the record is empty (a null part or a degree of -1), else 0.
 * @param[in]      function  the record; not null.
 * @return 1 when a part is null or a degree is -1, else 0.
 */
KW_API long U_issfnn(SurfaceFunction *function);

KW_END_DECLS

#endif /* KNOTWORK_CORE_H */
