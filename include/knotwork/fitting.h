/* knotwork fitting routines. */
#ifndef KNOTWORK_FITTING_H
#define KNOTWORK_FITTING_H

#include "types.h"

KW_BEGIN_DECLS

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
 * about it to the smallest rectangle (samples every 10 degrees, refined by
 * the minimiser to accuracy times the smallest sampled area).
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

KW_END_DECLS

#endif /* KNOTWORK_FITTING_H */
