// Point inversion on a surface: a two-dimensional Newton iteration on the
// orthogonality of the error vector to both tangents, with wrapping in
// closed directions, clamping plus a one-dimensional correction in open
// ones, and the nearest point met so far as the result.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/arith_inline.h"
#include "core/overflow_guard.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

// Ranges a Newton step may overshoot a closed direction before it is
// refused, and refused far steps in a row before the call gives up.
constexpr double kWrapRanges = 100.0;
constexpr int kFarStepLimit = 2;

// One parameter direction of the domain and what the iteration keeps of it.
struct Direction {
    double lo, hi;  // the knot range
    bool closed;
    int far = 0;    // refused far steps in a row (closed directions)
};

// The step of one parameter t (from t_old) in its direction d:
// - closed: t is brought back into the range by whole ranges, or a step
//   that overshoots by kWrapRanges ranges or more is refused (t returns to
//   t_old); the third refusal in a row fails (returns false);
// - open: t is clamped to the nearer end, and then the one-dimensional
//   Newton value of the other parameter, otherOld - grad / J, is offered in
//   *c (*corrected true) when the guard allows it and it lies inside the
//   other direction's range o.
bool step_direction(Direction &d, double *t, double tOld, const Direction &o, double otherOld,
                    double grad, double J, double *c, bool *corrected) {
    *corrected = false;
    if (*t >= d.lo && *t <= d.hi) {
        if (d.closed) d.far = 0;
        return true;
    }
    if (!d.closed) {
        *t = *t < d.lo ? d.lo : d.hi;
        if (!division_unsafe(grad, J)) {
            *c = otherOld - grad / J;
            *corrected = *c >= o.lo && *c <= o.hi;
        }
        return true;
    }
    const double range = d.hi - d.lo;
    const double over = *t < d.lo ? d.lo - *t : *t - d.hi;
    if (kWrapRanges * range > over) {
        while (*t < d.lo) *t += range;
        while (*t > d.hi) *t -= range;
        d.far = 0;
        return true;
    }
    if (d.far >= kFarStepLimit) return false;
    *t = tOld;
    ++d.far;
    return true;
}

}  // namespace

extern "C" {

short N_gprsin(Surface *surface, double us, double vs, double eps1, double eps2, double *u,
               double *v, Point *point, Point P) {
    const char *name = "N_GPRSIN";
    LocalStack stack;
    long mu = 0;
    long mv = 0;
    double *U = nullptr;
    double *V = nullptr;
    U_surknt(surface, &mu, &mv, &U, &V);
    Point **D = S_getp2d(2, 2, stack);
    if (!D) return 1;
    Direction du{U[0], U[mu], U_issurc(surface, 1) != 0};
    Direction dv{V[0], V[mv], U_issurc(surface, 2) != 0};
    double cu = us;
    double cv = vs;
    double best = DBL_MAX;
    const double sizeP = std::sqrt(dot(P, P));
    for (long k = 0; k < ITLIM; ++k) {
        if (N_surder(surface, cu, cv, 1, 1, 1, 2, 2, D)) return 1;
        const Point &S = D[0][0];
        const Point &Su = D[1][0];
        const Point &Sv = D[0][1];
        const Point r = combine(1.0, S, -1.0, P);
        const double f = dot(Su, r);
        const double g = dot(Sv, r);
        const double lu = std::sqrt(dot(Su, Su));
        const double lv = std::sqrt(dot(Sv, Sv));
        const double d = std::sqrt(dot(r, r));
        // As near as the nearest point met, within the rounding of d: the
        // outputs take the latest such iterate.
        const bool nearest = d < best || d - best <= distance_margin(std::sqrt(dot(S, S)), sizeP);
        if (nearest) {
            *u = cu;
            *v = cv;
            *point = S;
            best = std::min(best, d);
        }
        if (d <= eps1) return 0;
        if (division_unsafe(f, lu * d) || division_unsafe(g, lv * d))
            return fail(KW_ERR_ITERATION, name);
        const double cosU = std::fabs(f) / (lu * d);
        const double cosV = std::fabs(g) / (lv * d);
        if (cosU <= eps2 && cosV <= eps2 && nearest) return 0;
        // Newton on (S_u . r, S_v . r) = 0 with the second derivatives.
        const double J11 = lu * lu + dot(r, D[2][0]);
        const double J12 = dot(Su, Sv) + dot(r, D[1][1]);
        const double J22 = lv * lv + dot(r, D[0][2]);
        const double det = J11 * J22 - J12 * J12;
        const double nu = g * J12 - f * J22;
        const double nv = f * J12 - g * J11;
        if (division_unsafe(nu, det) || division_unsafe(nv, det))
            return fail(KW_ERR_ITERATION, name);
        const double uOld = cu;
        const double vOld = cv;
        cu = uOld + nu / det;
        cv = vOld + nv / det;
        // Correction selector: 1 keeps u and moves v alone, 2 the reverse,
        // 3 both one-dimensional values.
        double uc = 0.0;
        double vc = 0.0;
        bool withV = false;
        bool withU = false;
        if (!step_direction(du, &cu, uOld, dv, vOld, g, J22, &vc, &withV) ||
            !step_direction(dv, &cv, vOld, du, uOld, f, J11, &uc, &withU))
            return fail(KW_ERR_ITERATION, name);
        const int selector = (withV ? 1 : 0) + (withU ? 2 : 0);
        if (selector != 0) {
            const double au = (selector == 1) ? cu : uc;
            const double av = (selector == 2) ? cv : vc;
            Point current;
            Point candidate;
            if (N_surevn(surface, cu, cv, 1, 1, &current)) return 1;
            if (N_surevn(surface, au, av, 1, 1, &candidate)) return 1;
            double dc = 0.0;
            double da = 0.0;
            G_disqpp(current, P, &dc);
            G_disqpp(candidate, P, &da);
            if (da < dc) {
                cu = au;
                cv = av;
            }
        }
        const Point step = combine(cu - uOld, Su, cv - vOld, Sv);
        if (std::sqrt(dot(step, step)) <= eps1 && nearest) return 0;
    }
    return fail(KW_ERR_ITERATION, name);
}

}  // extern "C"
