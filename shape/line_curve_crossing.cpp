// Where a line crosses a 2-D curve: an end of the curve on the line is the
// answer at once; otherwise a bracket found by sampling (L_refine) and
// Newton steps along the tangent lines with a point inversion, the bracket
// narrowed again after every pass that does not converge.
#include <cmath>
#include <initializer_list>

#include "core/geom_inline.h"
#include "core/internal.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_SHALCI";
constexpr long kPasses = 10;      // refinement passes
constexpr long kSteps = 10;       // Newton steps per pass
constexpr double kCosine = 1e-5;  // cosine tolerance of the point inversion
constexpr long kSamples = 20;     // samples per bracket search

}  // namespace

extern "C" {

short L_refine(Curve *curve, Line *line, double *a, double *b, double *t, short *found) {
    *found = 0;
    Point C{0, 0, 0};
    if (N_curevn(curve, *a, KW_SIDE_RIGHT, &C)) return 1;
    const short side0 = G_lipost(line, C);
    const double lo = *a, hi = *b;
    const double h = (hi - lo) / kSamples;
    double last_old = lo;
    for (long i = 1; i <= kSamples; ++i) {
        const double x = i == kSamples ? hi : lo + i * h;
        if (N_curevn(curve, x, KW_SIDE_RIGHT, &C)) return 1;
        if (G_lipost(line, C) != side0) {
            *a = last_old;
            *b = x;
            *t = 0.5 * (last_old + x);
            *found = 1;
            return 0;
        }
        last_old = x;
    }
    return 0;
}

short N_shalci(Curve *curve, Line *line, double ua, double ub, double t0, short start,
               double tol, Point *Q, double *t, short *found) {
    if (U_iscur3(curve)) return fail(KW_ERR_ARGUMENT, kName);
    *found = 1;
    Line carrier = *line;
    carrier.bounded = 0;
    for (double end : {ua, ub}) {
        Point C{0, 0, 0};
        double d = 0.0;
        if (N_curevn(curve, end, KW_SIDE_RIGHT, &C) || G_displn(carrier, C, &d)) return 1;
        if (d < tol) {
            *Q = C;
            *t = end;
            return 0;
        }
    }
    double c = t0, a = ua, b = ub;
    short bracket = 0;
    if (start == 1) {
        if (L_refine(curve, line, &a, &b, &c, &bracket)) return 1;
        if (!bracket) {
            *found = 0;
            return 0;
        }
    }
    const double U0 = curve->knt->U[0];
    const double Um = curve->knt->U[curve->knt->m];
    double u = c;
    Point P{0, 0, 0};
    bool converged = false;
    for (long pass = 0; pass < kPasses && !converged; ++pass) {
        for (long step = 0; step < kSteps; ++step) {
            Point D[2];
            if (N_curder(curve, c, KW_SIDE_RIGHT, 1, D)) return 1;
            Line tangent;
            G_makln2(&tangent, D[0], D[1], 0);
            Point X{0, 0, 0};
            double t1 = 0.0, t2 = 0.0;
            short meet = 0;
            if (G_intlnl(carrier, tangent, &X, &t1, &t2, &meet)) return 1;
            if (!meet) break;
            // A failed inversion ends the pass and the routine goes on,
            // unless the heap ran out: that is no answer to search on.
            if (N_gprpin(curve, c, tol, kCosine, &u, &P, X)) {
                if (NERR.code == KW_ERR_MEMORY) return 1;
                break;
            }
            if (distance(P, X) < tol) {
                converged = true;
                break;
            }
            if (std::fabs(u - c) < PTOL) {
                *found = 0;
                return 0;
            }
            if (u == U0 || u == Um) break;
            c = u;
        }
        if (converged) break;
        if (L_refine(curve, line, &a, &b, &c, &bracket)) return 1;
        if (!bracket) {
            *found = 0;
            return 0;
        }
    }
    if (!converged) return fail(KW_ERR_ITERATION, kName);
    if (u < ua || u > ub) {
        *found = 0;
        return 0;
    }
    *t = u;
    *Q = P;
    return 0;
}

}  // extern "C"
