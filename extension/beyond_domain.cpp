// Evaluation of curves and surfaces at any parameter (N_cureve, N_sureve):
// inside the range on the object itself, outside on a caller-held copy that
// is wrapped periodically when it closes with tangent continuity and
// extended step by step otherwise.
#include <cmath>

#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kCurveEval = "N_CUREVE";
constexpr const char *kSurfaceEval = "N_SUREVE";
// Tangent angle tolerance of the closure test, degrees.
constexpr double g1tol = 0.1;
// Largest share of the current range one extension step adds.
constexpr double kStepShare = 0.9;

// u wrapped into the range [a, b] as repeated shifts by the range would
// leave it: from below into [a, b), from above into (a, b].
double wrap(double u, double a, double b) {
    const double R = b - a;
    if (u < a) {
        double r = std::fmod(u - a, R);
        if (r < 0.0) r += R;
        return a + r;
    }
    if (u > b) {
        const double r = std::fmod(u - a, R);
        return r == 0.0 ? b : a + r;
    }
    return u;
}

// Extends the working copy in steps of at most 0.9 of the range reached so
// far until [a, b] holds u; extend(t, end) extends to the knot t at end 1
// (start) or 2, and ends(&a, &b) reads the range the copy has then. An
// extension may stop short of its target (a mirrored strip ends at the
// mirror image of the knot its reflection parameter snapped to): the next
// step starts from where the copy really ends, and a gap below the knot
// spacing tolerance is closed by evaluating at the end knot itself.
template <class Extend, class Ends>
short reach(double *u, double *a, double *b, const Extend &extend, const Ends &ends) {
    while (*u < *a) {
        const double R = *b - *a;
        const double t = kStepShare * R >= *a - *u ? *u : *a - kStepShare * R;
        if (extend(t, 1)) return 1;
        ends(a, b);
        if (*u < *a && *a - *u < kKnotTol * (*b - *a)) *u = *a;
    }
    while (*u > *b) {
        const double R = *b - *a;
        const double t = kStepShare * R >= *u - *b ? *u : *b + kStepShare * R;
        if (extend(t, 2)) return 1;
        ends(a, b);
        if (*u > *b && *u - *b < kKnotTol * (*b - *a)) *u = *b;
    }
    return 0;
}

// The empty-record tests of U_iscurn / U_issurn, inline for the hot path.
inline bool empty(const Curve *c) { return !c->pol || c->p == -1 || !c->knt; }
inline bool empty(const Surface *s) {
    return !s->net || s->p == -1 || s->q == -1 || !s->uknt || !s->vknt;
}

ClosureTolerances closure_tolerances() {
    ClosureTolerances tol{};
    tol.tol[0] = MTOL;
    tol.tol[1] = g1tol;
    tol.tol[2] = 0.0;
    return tol;
}

}  // namespace

extern "C" {

short N_cureve(Curve *curve, double u, long order, short kind, Curve *copy, short *flag, Point *out,
               AllocationStack *stack) {
    return keeping_error_state([&]() -> short {
        Curve *work = empty(copy) ? curve : copy;
        double a = work->knt->U[0], b = work->knt->U[work->knt->m];
        // The fast path: inside the range (a value that is not a number fails).
        if (u >= a && u <= b) {
            if (order == 0) return N_curevn(work, u, KW_SIDE_RIGHT, out);
            return N_curder(work, u, KW_SIDE_RIGHT, order, out);
        }
        if (!is_finite(u)) return fail(KW_ERR_PARAMETER, kCurveEval);
        {
            short closed = 0;
            if (work == curve) {
                if (U_curcop(curve, copy, stack)) return 1;
                ClosureTolerances tol = closure_tolerances();
                if (N_curcgc(curve, 1, &tol, flag)) {
                    // A copy without a trusted flag would be trusted later.
                    U_kilcur(copy, stack);
                    U_inicur(copy);
                    return 1;
                }
                work = copy;
            }
            closed = *flag;
            auto ends = [&](double *lo, double *hi) {
                *lo = copy->knt->U[0];
                *hi = copy->knt->U[copy->knt->m];
            };
            if (closed == 1) {
                u = wrap(u, a, b);
            } else if (kind == 2) {
                // A tangent line continues the curve at its own end speed in one
                // piece: added steps would each start from the last leg of the
                // line before, which leaves the joint at a fraction of the speed.
                if (u < a ? extend_tangent_to(copy, true, u, copy, stack, stack, "N_CURXCR")
                          : extend_tangent_to(copy, false, u, copy, stack, stack, "N_CURXCR"))
                    return 1;
            } else if (reach(&u, &a, &b,
                             [&](double t, short end) {
                                 return N_curxcr(copy, t, end, kind, copy, stack, stack);
                             },
                             ends)) {
                return 1;
            }
        }
        if (order == 0) return N_curevn(work, u, KW_SIDE_RIGHT, out);
        return N_curder(work, u, KW_SIDE_RIGHT, order, out);
    });
}

short N_sureve(Surface *surface, double u, double v, long order, short kind, Surface *copy,
               short *flag, Point *point, Point **derivatives, AllocationStack *stack) {
    return keeping_error_state([&]() -> short {
        Surface *work = empty(copy) ? surface : copy;
        double ua = work->uknt->U[0], ub = work->uknt->U[work->uknt->m];
        double va = work->vknt->U[0], vb = work->vknt->U[work->vknt->m];
        if (!(u >= ua && u <= ub && v >= va && v <= vb) && (!is_finite(u) || !is_finite(v)))
            return fail(KW_ERR_PARAMETER, kSurfaceEval);
        const bool inside = u >= ua && u <= ub && v >= va && v <= vb;
        if (!inside) {
            if (work == surface) {
                if (U_surcop(surface, copy, stack)) return 1;
                ClosureTolerances tol = closure_tolerances();
                if (N_surcgc(surface, 1, &tol, 3, flag)) {
                    U_kilsur(copy, stack);
                    U_inisur(copy);
                    return 1;
                }
                work = copy;
            }
            const short code = *flag;
            const KnotVector *const *knots[2] = {&copy->uknt, &copy->vknt};
            auto ends_of = [&](int d) {
                return [&, d](double *lo, double *hi) {
                    const KnotVector *K = *knots[d];
                    *lo = K->U[0];
                    *hi = K->U[K->m];
                };
            };
            if (code == 1 || code == 3) {
                u = wrap(u, ua, ub);
            } else if (reach(&u, &ua, &ub,
                             [&](double t, short end) {
                                 return N_surxsr(copy, t, 1, end, kind, copy, stack, stack);
                             },
                             ends_of(0))) {
                return 1;
            }
            if (code == 2 || code == 3) {
                v = wrap(v, va, vb);
            } else if (reach(&v, &va, &vb,
                             [&](double t, short end) {
                                 return N_surxsr(copy, t, 2, end, kind, copy, stack, stack);
                             },
                             ends_of(1))) {
                return 1;
            }
        }
        if (order == 0) return N_surevn(work, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, point);
        return N_surder(work, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 1, order, order, derivatives);
    });
}

}  // extern "C"
