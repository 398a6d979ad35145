// The fits that finish the derivative-bound approximations: a curve through
// sampled points (global interpolation, with or without end derivatives,
// then knot removal within the tolerance), and a surface through a sampled
// grid (grid interpolation, then knot removal in both directions), each
// brought back onto the input's parameter range when the fit used
// parameters of its own.
#ifndef KNOTWORK_CONSTRUCT_SAMPLE_FITS_H
#define KNOTWORK_CONSTRUCT_SAMPLE_FITS_H

#include "core/internal.h"

namespace knotwork::detail {

// The sample parameters are kept for the fit (no parametrisation).
constexpr short kOwnParameters = 4;

// How a curve fit is finished.
struct CurveFitPlan {
    short p;              // degree of the result
    short method;         // ParameterMethod 1..3, or kOwnParameters
    bool end_derivatives; // interpolate with end derivatives
    bool two_d;           // make the result 2-D
    double tol;           // knot removal tolerance
    bool plain_removal;   // N_toocra instead of N_toocrd with both ends selected
    Interval range;       // parameter range of the input
};

// End derivatives of the fit: D0, D1 as N_fitcdu takes them; 0, or 1 with
// NERR set. Called after the parametrisation and the knots.
typedef short (*EndDerivatives)(void *context, Point *D0, Point *D1);

// The first derivatives of a curve at its first and last knot, raw or
// normalised and scaled to a length: the curve's own (measured within 1 %)
// or one the caller gives. Pass &CurveEnds as the context of
// fit_curve_samples.
struct CurveEnds {
    enum Scale { kRaw, kCurveLength, kGivenLength };
    Curve *curve;
    Scale scale;
    double length;  // read with kGivenLength
};
short curve_end_derivatives(void *context, Point *D0, Point *D1);

// The knot range [U[0], U[m]] of a curve.
inline Interval knot_range(const Curve *curve) {
    return Interval{curve->knt->U[0], curve->knt->U[curve->knt->m]};
}

// Fits out (set empty first, allocated on stack) through points[0..N] at
// the sample parameters t[0..N] (replaced by the method's parameters unless
// it is kOwnParameters), removes knots within tol, compacts out when it
// lost control points and, unless the own parameters were kept, maps its
// knots onto plan.range. Scratch goes on local.
short fit_curve_samples(Point *points, double *t, long N, const CurveFitPlan &plan,
                        EndDerivatives ends, void *context, Curve *out, AllocationStack *stack,
                        AllocationStack *local);

// Interpolates grid[0..Nu][0..Nv] at us, vs (replaced by the method's grid
// parameters unless it is kOwnParameters) with degrees p, q into out (set
// empty, on stack); scratch on local. Then finish_surface.
short fit_surface_grid(Point **grid, double *us, double *vs, long Nu, long Nv, short p, short q,
                       short method, double tol, ParameterRectangle range, Surface *out,
                       AllocationStack *stack, AllocationStack *local);

// Removes knots of out in both directions within tol, compacts it when it
// has fewer than n + 1 rows or m + 1 columns, and unless method is
// kOwnParameters maps the directions whose knot ends differ from range
// onto it.
short finish_surface(Surface *out, double tol, long n, long m, short method,
                     ParameterRectangle range, AllocationStack *stack);

}  // namespace knotwork::detail

#endif
