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
//   that overshoots by kWrapRanges ranges or more is refused: the try is
//   half a range in its direction instead (*raw becomes that unwrapped
//   target, *refused is set); the third refusal in a row fails (returns
//   false);
// - open: t is clamped to the nearer end, and then the one-dimensional
//   Newton value of the other parameter, otherOld - grad / J, is offered in
//   *c (*corrected true) when the guard allows it and it lies inside the
//   other direction's range o.
bool step_direction(Direction &d, double *t, double *raw, double tOld, const Direction &o,
                    double otherOld, double grad, double J, double *c, bool *corrected,
                    bool *refused) {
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
    *raw = *t > tOld ? tOld + 0.5 * range : tOld - 0.5 * range;
    *t = wrap_into(*raw, d.lo, d.hi, range);
    *refused = true;
    ++d.far;
    return true;
}

// A parameter of direction d brought into its range: wrapped by whole
// ranges when closed, clamped when open.
double place(const Direction &d, double t) {
    if (d.closed) return wrap_into(t, d.lo, d.hi, d.hi - d.lo);
    return std::min(std::max(t, d.lo), d.hi);
}

// The steepest descent along one parameter direction from a point.
struct AxisStep {
    bool found;   // some direction leaves the point downhill
    bool inU;     // the direction is u (else v)
    double slope; // S_t . r with the direction's one-sided S_t
    double step;  // the signed one-dimensional Gauss-Newton step -slope / |S_t|^2
};

// Looks from (u, v) with point S along +u, -u, +v and -v, each with the
// derivatives of the side it goes into (across the seam of a closed
// direction, those at the other end): a direction leaves downhill when it
// does not point out of an open edge, S_t . r < 0 by more than eps2 of |S_t|
// |r| (r = S - P), and the distance it promises to gain to first order,
// c^2 / (2 |r|) with c = |S_t . r| / |S_t|, exceeds eps1. Writes the
// steepest into *a; false when an evaluation fails (its error recorded).
bool steepest_axis(Surface *surface, const Direction &du, const Direction &dv, double u,
                   double v, const Point &S, const Point &P, double eps1, double eps2,
                   Point **T, AxisStep *a) {
    const Point r = combine(1.0, S, -1.0, P);
    const double d = std::sqrt(dot(r, r));
    a->found = false;
    double steepest = 0.0;
    for (int k = 0; k < 4; ++k) {
        const bool inU = k < 2;
        const bool up = (k % 2) == 0;
        const Direction &dir = inU ? du : dv;
        double t = inU ? u : v;
        if (!dir.closed && ((up && t >= dir.hi) || (!up && t <= dir.lo))) continue;
        if (dir.closed && up && t >= dir.hi) t = dir.lo;
        if (dir.closed && !up && t <= dir.lo) t = dir.hi;
        const short side = up ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
        if (N_surder(surface, inU ? t : u, inU ? v : t, inU ? side : 1, inU ? 1 : side, 1, 1,
                     1, T))
            return false;
        const Point &St = inU ? T[1][0] : T[0][1];
        const double len2 = dot(St, St);
        if (!(len2 > 0.0)) continue;
        // The rate of change of |r|^2 / 2 per unit parameter into the
        // direction, and its cosine.
        const double rate = up ? dot(St, r) : -dot(St, r);
        const double cosine = rate / (std::sqrt(len2) * d);
        const double gain = 0.5 * rate * rate / (len2 * d);
        if (!(cosine < -eps2) || !(gain > eps1) || !(cosine < steepest)) continue;
        steepest = cosine;
        a->found = true;
        a->inU = inU;
        a->slope = dot(St, r);
        a->step = -a->slope / len2;
    }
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
    // Rows 0..2: the right-hand table; rows 3..5: a one-sided table at a
    // crease.
    Point **T = S_getp2d(5, 2, stack);
    if (!T) return 1;
    Point **D = T;
    Point **L = T + 3;
    const short p = surface->p;
    const short q = surface->q;
    Direction du{U[0], U[mu], U_issurc(surface, 1) != 0};
    Direction dv{V[0], V[mv], U_issurc(surface, 2) != 0};
    double cu = us;
    double cv = vs;
    double best = DBL_MAX;
    // The nearest iterate used, its point, gradient and the step taken
    // from it, and the fraction alpha of that step tried.
    double bestU = us, bestV = vs;
    Point bestS{0.0, 0.0, 0.0};
    double stepU = 0.0, stepV = 0.0, slope = 0.0, alpha = 1.0;
    double bestGradU = 0.0, bestGradV = 0.0;
    // The step from the best was clamped at an open edge in u, in v.
    bool clampedU = false, clampedV = false;
    // A step clamped at an edge that led farther is first replaced by its
    // move onto the edge alone (when that goes downhill): the edge is
    // where the iteration was heading, and there the parameter can be held.
    auto edgeOnly = [](double grad, double step, bool clamped, double *other) {
        if (!clamped || !(grad * step < 0.0)) return false;
        *other = 0.0;
        return true;
    };
    // The parameters lie on crease knot lines.
    bool creaseU = corner_knot_at(U, mu, p, us);
    bool creaseV = corner_knot_at(V, mv, q, vs);
    const double sizeP = std::sqrt(dot(P, P));
    for (long k = 0; k < ITLIM; ++k) {
        if (N_surder(surface, cu, cv, 1, 1, 1, 2, 2, D)) return 1;
        const Point &S = D[0][0];
        const Point r = combine(1.0, S, -1.0, P);
        const double d = std::sqrt(dot(r, r));
        // As near as the nearest point met, within the rounding of d: the
        // outputs take the latest such iterate.
        const bool nearest = d < best || d - best <= distance_margin(std::sqrt(dot(S, S)), sizeP);
        if (!nearest) {
            // An iterate farther than the best is not used: the step from
            // the best is halved and tried again from there. Once the halved
            // step would move the point by no more than eps1 (half the chord
            // to this iterate) the best point is the answer when the
            // step went downhill; a step that did not (a clamped one) has
            // met no minimum.
            creaseU = creaseV = false;
            if (alpha == 1.0 && edgeOnly(bestGradU, stepU, clampedU, &stepV)) {
                cu = place(du, bestU + stepU);
                cv = bestV;
                slope = bestGradU * stepU;
                clampedU = clampedV = false;
                continue;
            }
            if (alpha == 1.0 && edgeOnly(bestGradV, stepV, clampedV, &stepU)) {
                cu = bestU;
                cv = place(dv, bestV + stepV);
                slope = bestGradV * stepV;
                clampedU = clampedV = false;
                continue;
            }
            alpha *= 0.5;
            const Point s = combine(1.0, S, -1.0, bestS);
            if (0.5 * std::sqrt(dot(s, s)) <= eps1) {
                if (!(slope < 0.0)) return fail(KW_ERR_ITERATION, name);
                // The slope of the halved step came from one side's
                // derivatives; on a crease or a seam the side the step went
                // into may climb while another side descends. The best point
                // is the answer only when no parameter direction leaves it
                // downhill, each with its own one-sided derivatives; else
                // the one-dimensional step along the steepest such direction
                // goes on from it.
                AxisStep a{};
                if (!steepest_axis(surface, du, dv, bestU, bestV, bestS, P, eps1, eps2, L, &a))
                    return 1;
                if (!a.found) return 0;
                stepU = a.inU ? place(du, bestU + a.step) - bestU : 0.0;
                stepV = a.inU ? 0.0 : place(dv, bestV + a.step) - bestV;
                if (stepU == 0.0 && stepV == 0.0) return fail(KW_ERR_ITERATION, name);
                slope = a.slope * (a.inU ? stepU : stepV);
                bestGradU = a.inU ? a.slope : 0.0;
                bestGradV = a.inU ? 0.0 : a.slope;
                clampedU = clampedV = false;
                alpha = 1.0;
                cu = place(du, bestU + stepU);
                cv = place(dv, bestV + stepV);
                continue;
            }
            cu = place(du, bestU + alpha * stepU);
            cv = place(dv, bestV + alpha * stepV);
            continue;
        }
        *u = cu;
        *v = cv;
        *point = S;
        bestS = S;
        best = std::min(best, d);
        if (d <= eps1) return 0;
        const Point *Su = &D[1][0];
        const Point *Sv = &D[0][1];
        double f = dot(*Su, r);
        double g = dot(*Sv, r);
        double lu = std::sqrt(dot(*Su, *Su));
        double lv = std::sqrt(dot(*Sv, *Sv));
        if (division_unsafe(f, lu * d) || division_unsafe(g, lv * d))
            return fail(KW_ERR_ITERATION, name);
        // A parameter is held where the distance grows in both senses of
        // its direction: on an open edge whose gradient points out of the
        // domain, or on a crease that both one-sided derivatives climb.
        // A held parameter counts as converged.
        bool holdU = !du.closed && ((cu == du.lo && f >= 0.0) || (cu == du.hi && f <= 0.0));
        bool holdV = !dv.closed && ((cv == dv.lo && g >= 0.0) || (cv == dv.hi && g <= 0.0));
        // On a crease where the distance grows to the right, the left-hand
        // derivatives of that direction decide: climbing as well, the
        // parameter is held; else the step goes left with them.
        short sideU = 1, sideV = 1;
        // One direction's crease test (inU: the u direction); false when
        // the evaluation fails.
        auto crease = [&](bool inU, bool *hold, short *side) {
            if (N_surder(surface, cu, cv, inU ? 2 : 1, inU ? 1 : 2, 1, 1, 1, L)) return false;
            if (dot(inU ? L[1][0] : L[0][1], r) <= 0.0)
                *hold = true;
            else
                *side = 2;
            return true;
        };
        if (creaseU && !holdU && f >= 0.0 && !crease(true, &holdU, &sideU)) return 1;
        if (creaseV && !holdV && g >= 0.0 && !crease(false, &holdV, &sideV)) return 1;
        const double cosU = std::fabs(f) / (lu * d);
        const double cosV = std::fabs(g) / (lv * d);
        if ((cosU <= eps2 || holdU) && (cosV <= eps2 || holdV)) return 0;
        if (sideU == 2 || sideV == 2) {
            if (N_surder(surface, cu, cv, sideU, sideV, 1, 2, 2, L)) return 1;
            D = L;
            L = T;
            Su = &D[1][0];
            Sv = &D[0][1];
            f = dot(*Su, r);
            g = dot(*Sv, r);
            lu = std::sqrt(dot(*Su, *Su));
            lv = std::sqrt(dot(*Sv, *Sv));
        }
        creaseU = creaseV = false;
        // Newton on (S_u . r, S_v . r) = 0 with the second derivatives; a
        // matrix that is not positive definite (P beyond a centre of
        // curvature) would lead towards a maximum or a saddle, and the
        // Gauss-Newton matrix takes its place.
        const double H11 = lu * lu + dot(r, D[2][0]);
        const double H22 = lv * lv + dot(r, D[0][2]);
        double J11 = H11;
        double J12 = dot(*Su, *Sv) + dot(r, D[1][1]);
        double J22 = H22;
        double det = J11 * J22 - J12 * J12;
        if (!(J11 > 0.0) || !(J22 > 0.0) || !(det > 0.0)) {
            J11 = lu * lu;
            J12 = dot(*Su, *Sv);
            J22 = lv * lv;
            det = J11 * J22 - J12 * J12;
        }
        double nu = 0.0;
        double nv = 0.0;
        if (holdU || holdV) {
            // The one-dimensional Newton step of the free parameter, with
            // its own curvature where that is positive.
            if (holdU) {
                const double c = H22 > 0.0 ? H22 : lv * lv;
                if (division_unsafe(g, c)) return fail(KW_ERR_ITERATION, name);
                nv = -g / c;
            } else {
                const double c = H11 > 0.0 ? H11 : lu * lu;
                if (division_unsafe(f, c)) return fail(KW_ERR_ITERATION, name);
                nu = -f / c;
            }
        } else {
            nu = g * J12 - f * J22;
            nv = f * J12 - g * J11;
            if (division_unsafe(nu, det) || division_unsafe(nv, det))
                return fail(KW_ERR_ITERATION, name);
            nu /= det;
            nv /= det;
        }
        // From a crease knot line a step that leaves it into the piece whose
        // derivatives were not used must go downhill with that piece's
        // derivatives too; where it does not, the parameter stays on the
        // crease and the other one takes its one-dimensional step.
        auto off_crease = [&](bool inU, double *other) {
            const double t = inU ? cu : cv;
            const double n = inU ? nu : nv;
            const short side = inU ? sideU : sideV;
            const bool across = side == 1 ? n < 0.0 : n > 0.0;
            if (n == 0.0 || !across) return true;
            if (!corner_knot_at(inU ? U : V, inU ? mu : mv, inU ? p : q, t)) return true;
            const short flip = side == 1 ? 2 : 1;
            if (N_surder(surface, cu, cv, inU ? flip : sideU, inU ? sideV : flip, 1, 1, 1, L))
                return false;
            const double there = dot(inU ? L[1][0] : L[0][1], r);
            const double rest = inU ? g * nv : f * nu;
            if (there * n + rest < 0.0) return true;
            *other = 0.0;
            return true;
        };
        {
            double keepU = nu, keepV = nv;
            if (!holdU && !holdV) {
                if (!off_crease(false, &keepV)) return 1;
                if (keepV == 0.0 && nv != 0.0) {
                    const double c = H11 > 0.0 ? H11 : lu * lu;
                    if (division_unsafe(f, c)) return fail(KW_ERR_ITERATION, name);
                    keepU = -f / c;
                } else {
                    if (!off_crease(true, &keepU)) return 1;
                    if (keepU == 0.0 && nu != 0.0) {
                        const double c = H22 > 0.0 ? H22 : lv * lv;
                        if (division_unsafe(g, c)) return fail(KW_ERR_ITERATION, name);
                        keepV = -g / c;
                    }
                }
            }
            nu = keepU;
            nv = keepV;
        }
        // A step stops on the first crease knot line it would cross.
        double fraction = 1.0;
        double knot = 0.0;
        int landed = 0;
        if (corner_knot_between(U, mu, p, cu, cu + nu, &knot)) {
            fraction = (knot - cu) / nu;
            landed = 1;
        }
        double knotV = 0.0;
        if (corner_knot_between(V, mv, q, cv, cv + nv, &knotV)) {
            const double fv = (knotV - cv) / nv;
            if (fv < fraction || landed == 0) {
                fraction = fv;
                landed = 2;
            } else if (fv == fraction) {
                landed = 3;
            }
        }
        const double uOld = cu;
        const double vOld = cv;
        cu = uOld + fraction * nu;
        cv = vOld + fraction * nv;
        if (landed & 1) {
            cu = knot;
            creaseU = true;
        }
        if (landed & 2) {
            cv = knotV;
            creaseV = true;
        }
        // Correction selector: 1 keeps u and moves v alone, 2 the reverse,
        // 3 both one-dimensional values.
        double uc = 0.0;
        double vc = 0.0;
        bool withV = false;
        bool withU = false;
        double rawU = cu;
        double rawV = cv;
        bool refused = false;
        if (!step_direction(du, &cu, &rawU, uOld, dv, vOld, g, J22, &vc, &withV, &refused) ||
            !step_direction(dv, &cv, &rawV, vOld, du, uOld, f, J11, &uc, &withU, &refused))
            return fail(KW_ERR_ITERATION, name);
        const double afterU = cu;
        const double afterV = cv;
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
        // The step from this iterate, kept for halving: the parameter
        // change, before wrapping in closed directions.
        bestU = uOld;
        bestV = vOld;
        stepU = du.closed && cu == afterU ? rawU - uOld : cu - uOld;
        stepV = dv.closed && cv == afterV ? rawV - vOld : cv - vOld;
        slope = f * stepU + g * stepV;
        bestGradU = f;
        bestGradV = g;
        clampedU = !du.closed && cu == afterU && cu != rawU;
        clampedV = !dv.closed && cv == afterV && cv != rawV;
        if (!(slope < 0.0)) {
            // A clamped step need not go downhill: the one-dimensional step
            // of the parameter whose gradient is the steeper goes instead
            // (it always does, unless it is held at an edge).
            const double cu1 = H11 > 0.0 ? H11 : lu * lu;
            const double cv1 = H22 > 0.0 ? H22 : lv * lv;
            double su = 0.0;
            double sv = 0.0;
            if (!holdU && !division_unsafe(f, cu1)) su = place(du, uOld - f / cu1) - uOld;
            if (!holdV && !division_unsafe(g, cv1)) sv = place(dv, vOld - g / cv1) - vOld;
            const bool useU = f * su < 0.0 && (cosU >= cosV || !(g * sv < 0.0));
            const bool useV = !useU && g * sv < 0.0;
            if (useU || useV) {
                stepU = useU ? su : 0.0;
                stepV = useV ? sv : 0.0;
                clampedU = clampedV = false;
                cu = place(du, uOld + stepU);
                cv = place(dv, vOld + stepV);
                slope = f * stepU + g * stepV;
            }
        }
        alpha = 1.0;
        if (D != T) {
            L = D;
            D = T;
        }
        // A refused far step is no step taken: it ends nothing.
        if (refused) continue;
        // The step as taken, before wrapping (a step of about a whole range
        // in a closed direction lands near its start but has not
        // converged); a step cut short on a crease knot line has not
        // converged either: the next iterate tests the crease.
        const Point step = combine(stepU, *Su, stepV, *Sv);
        if (landed == 0 && std::sqrt(dot(step, step)) <= eps1) return 0;
    }
    return fail(KW_ERR_ITERATION, name);
}

}  // extern "C"
