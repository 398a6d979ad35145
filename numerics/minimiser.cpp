// One-dimensional minimisation without derivatives: golden-section steps
// combined with parabolic interpolation through the three best points.
// The caller brackets the minimum and has already evaluated the middle
// point, so the search spends exactly one evaluation per iteration.

#include <cmath>

#include "core/internal.h"

namespace {

// Iteration limit of the minimiser (independent of the SVD's pass limit).
constexpr long kMinimiserIterations = 100;

// Fraction of the larger bracket part taken by a golden-section step.
constexpr double kGolden = 0.381966;

// Absolute part of the abscissa tolerance.
constexpr double kAbsoluteTolerance = 1e-14;

}  // namespace

extern "C" {

void M_minfun(double ax, double bx, double cx, double fb, ScalarFunction f, double tol,
              double target, double *xmin, double *fmin) {
    double a = ax < cx ? ax : cx;
    double b = ax > cx ? ax : cx;
    double x = bx, w = bx, v = bx;
    double fx = fb, fw = fb, fv = fb;
    double e = 0.0;  // the step before the last one
    double d = 0.0;  // the last step
    for (long iter = 1; iter <= kMinimiserIterations; ++iter) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + kAbsoluteTolerance;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            // Parabola through x, w and v.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double e_old = e;
            e = d;
            // Accept the step only when it lands inside the bracket and moves
            // less than half the step before last.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * e_old) || p <= q * (a - x) ||
                  p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = (xm - x > 0.0) ? tol1 : -tol1;
                golden = false;
            }
        }
        if (golden) {
            e = (x >= xm) ? a - x : b - x;
            d = kGolden * e;
        }
        double u;
        if (std::fabs(d) >= tol1)
            u = x + d;
        else
            u = (d > 0.0) ? x + tol1 : x - tol1;
        const double fu = f(u);
        if (fu <= target) {
            *xmin = u;
            *fmin = fu;
            return;
        }
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            fv = fw;
            w = x;
            fw = fx;
            x = u;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                fv = fw;
                w = u;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    *xmin = x;
    *fmin = fx;
}

}  // extern "C"
