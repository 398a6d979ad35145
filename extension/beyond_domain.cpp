// Evaluation of curves and surfaces at any parameter (N_cureve, N_sureve):
// inside the range on the object itself, outside on a caller-held copy that
// is wrapped periodically when it closes with tangent continuity and
// extended step by step otherwise.
#include <algorithm>
#include <cmath>
#include <limits>

#include "extension/curve_pieces.h"
#include "extension/surface_strip.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kCurveEval = "N_CUREVE";
constexpr const char *kSurfaceEval = "N_SUREVE";
// The names the extension steps report under.
constexpr const char *kCurveStep = "N_CURXCR";
constexpr const char *kSurfaceStep = "N_SURXSR";
// Mirrored reaches beyond this share of the range are added in steps.
constexpr double kCurveSplit = 0.9213;
// Tangent angle tolerance of the closure test, degrees.
constexpr double g1tol = 0.1;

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

// The empty-record tests of U_iscurn / U_issurn, inline for the hot path.
inline bool empty(const Curve *c) { return !c->pol || c->p == -1 || !c->knt; }
inline bool empty(const Surface *s) {
    return !s->net || s->p == -1 || s->q == -1 || !s->uknt || !s->vknt;
}

// A value that cannot be formed (overflow) is refused at once.
bool finite_points(const Point *P, long count) {
    for (long i = 0; i < count; ++i)
        if (!is_finite(P[i].x) || !is_finite(P[i].y) || !is_finite(P[i].z)) return false;
    return true;
}

// The end tangent line of c at its own end speed: C(end) + C'(end)(u - end),
// with the line's derivatives.
short tangent_beyond(Curve *c, bool start, double u, long order, Point *out) {
    const double end = start ? c->knt->U[0] : c->knt->U[c->knt->m];
    const short side = start ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
    Point D[2];
    if (N_curder(c, end, side, 1, D)) return 1;
    if (order >= 1 && N_curder(c, end, side, order, out)) return 1;
    if (!(length(D[1]) > 0.0)) return fail(KW_ERR_ZERO_VECTOR, kCurveStep);
    const double t = u - end;
    const Point P{D[0].x + t * D[1].x, D[0].y + t * D[1].y, D[0].z + t * D[1].z};
    if (!finite_points(&P, 1)) return fail(KW_ERR_NUMERIC, kCurveEval);
    out[0] = P;
    if (order >= 1) out[1] = D[1];
    for (long k = 2; k <= order; ++k) out[k] = Point{0.0, 0.0, 0.0};
    return 0;
}

// The point (order 0) or derivatives of the extension of c to u, the
// extension to a parameter value evaluated at u, without building more than
// a few pieces however far u lies: a long mirrored reach adds pieces that
// are mirror images of the whole piece before, so that every second piece
// is the one two before under the same rigid motion G (the product of the
// reflections at its two ends). The point is mapped back q times 2 pieces
// onto the second or third piece and the motion G^q applied to that piece.
short record_beyond(Curve *c, bool start, double u, long order, short kind, Point *out) {
    LocalStack local;
    Curve rec;
    U_inicur(&rec);
    const double U0 = c->knt->U[0], Um = c->knt->U[c->knt->m], R = Um - U0;
    const double reach = start ? U0 - u : u - Um;
    double x = u;
    double left = 0.0;
    const double step = kSplitStep * R;
    const long steps = kind == 3 && c->p > 1 && reach > kCurveSplit * R
                           ? split_steps(reach, kCurveSplit * R, step, &left)
                           : 0;
    if (steps > 2) {
        const double sgn = start ? -1.0 : 1.0;
        const double t1 = (start ? U0 : Um) + sgn * left;
        double J1 = 0.0;
        if (curve_mirror_chain(c, start, t1, t1 + sgn * step, 1, std::numeric_limits<double>::quiet_NaN(), &rec, local,
                               local, kCurveStep, &J1))
            return 1;
        const ChainReduction cr = reduce_on_chain(rec.knt->U, rec.knt->m, start, J1, u);
        const ControlPoint *P = rec.pol->Pw;
        const long in1 = start ? cr.k1 : cr.k1 - 2, in2 = start ? cr.k2 : cr.k2 - 2;
        Point n1, n2;
        double c1 = 0.0, c2 = 0.0;
        if (!leg_plane(P[cr.k1 - 1], P[in1], &n1, &c1) ||
            !leg_plane(P[cr.k2 - 1], P[in2], &n2, &c2))
            return fail(KW_ERR_ZERO_VECTOR, kCurveStep);
        x = cr.x;
        const double q = cr.q;
        if (q > 0.0) {
            const MirrorPower M = mirror_power(n1, c1, n2, c2, q);
            for (long i = 0; i <= rec.pol->n; ++i) rec.pol->Pw[i] = apply_power(M, rec.pol->Pw[i]);
        }
    } else if (kind == 4) {
        // The continued end polynomial, without the knot removals that only
        // tidy the record (far out they would fail, slowly, for rounding).
        const double h = start ? U0 - u : u - Um;
        if (build_continued(c, start, h, 0.0, &rec, local, local, kCurveStep, false)) return 1;
    } else {
        if (N_curxcr(c, u, start ? 1 : 2, kind, &rec, local, local)) return 1;
    }
    const double a = rec.knt->U[0], b = rec.knt->U[rec.knt->m];
    x = std::min(std::max(x, a), b);
    // The point is the end of the extension: its derivatives are those on
    // the domain's side.
    const short side = start ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
    if (order == 0 ? N_curevn(&rec, x, side, out) : N_curder(&rec, x, side, order, out))
        return 1;
    if (!finite_points(out, order + 1)) return fail(KW_ERR_NUMERIC, kCurveEval);
    return 0;
}

// The surface T (on local) and the parameter x of the direction along_u
// (else v) at which T is the extension of s to the parameter u in that
// direction, evaluated at u: the extension itself while it has at most a
// few pieces, else its base (a leftover piece, one step and one mirror
// image) with every line of control points moved by its own rigid motion
// to the pair of pieces that holds u.
short surface_beyond(Surface *s, double u, bool along_u, short kind, Surface *T, double *x,
                     AllocationStack *local) {
    const KnotVector *K = along_u ? s->uknt : s->vknt;
    const double K0 = K->U[0], Km = K->U[K->m];
    const bool start = u < K0;
    const short side = start ? 1 : 2;
    double left = 0.0;
    const short steps = surface_split_steps(s, u, along_u, side, kind, &left);
    U_inisur(T);
    if (steps <= 2) {
        // A single strip skips the knot removals that only tidy the record
        // (far out a continued strip's would fail, slowly, for rounding).
        if (surface_to_parameter(s, u, along_u, side, kind, T, local, local, kSurfaceStep,
                                 steps > 0))
            return 1;
        const KnotVector *k = along_u ? T->uknt : T->vknt;
        *x = std::min(std::max(u, k->U[0]), k->U[k->m]);
        return 0;
    }
    const double sgn = start ? -1.0 : 1.0;
    const double step = kSplitStep * (Km - K0);
    const double t1 = (start ? K0 : Km) + sgn * left;
    double J1 = 0.0;
    if (surface_mirror_chain(s, along_u, start, kind, t1, t1 + sgn * step, 1,
                             std::numeric_limits<double>::quiet_NaN(), T, local, local,
                             kSurfaceStep, &J1))
        return 1;
    const KnotVector *k = along_u ? T->uknt : T->vknt;
    const ChainReduction cr = reduce_on_chain(k->U, k->m, start, J1, u);
    *x = cr.x;
    if (!(cr.q > 0.0)) return 0;
    ControlPoint **P = T->net->Pw;
    const long n = T->net->n, m = T->net->m;
    const long lines = along_u ? m : n, along = along_u ? n : m;
    auto at = [&](long line, long i) -> ControlPoint & { return along_u ? P[i][line] : P[line][i]; };
    const long in1 = start ? cr.k1 : cr.k1 - 2, in2 = start ? cr.k2 : cr.k2 - 2;
    for (long l = 0; l <= lines; ++l) {
        Point n1, n2;
        double c1 = 0.0, c2 = 0.0;
        if (!leg_plane(at(l, cr.k1 - 1), at(l, in1), &n1, &c1) ||
            !leg_plane(at(l, cr.k2 - 1), at(l, in2), &n2, &c2))
            return fail(KW_ERR_ZERO_VECTOR, kSurfaceStep);
        const MirrorPower M = mirror_power(n1, c1, n2, c2, cr.q);
        for (long i = 0; i <= along; ++i) at(l, i) = apply_power(M, at(l, i));
    }
    return 0;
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
            if (closed != 1) {
                // A point beyond the end is evaluated from the piece that
                // holds it, with nothing kept in the copy.
                const bool start = u < a;
                if (kind == 2) return tangent_beyond(work, start, u, order, out);
                return record_beyond(work, start, u, order, kind, out);
            }
            u = wrap(u, a, b);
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
            // A point beyond a boundary is evaluated from the pieces that hold
            // it (u first, then v on the result), with nothing kept in the copy.
            LocalStack local;
            Surface Tu, Tv;
            Surface *at = work;
            // A point beyond an end is the end of its extension: derivatives
            // on the domain's side.
            const short su = u > ub ? KW_SIDE_LEFT : KW_SIDE_RIGHT;
            const short sv = v > vb ? KW_SIDE_LEFT : KW_SIDE_RIGHT;
            if (!(u >= ua && u <= ub)) {
                if (code == 1 || code == 3) {
                    u = wrap(u, ua, ub);
                } else {
                    if (surface_beyond(at, u, true, kind, &Tu, &u, local)) return 1;
                    at = &Tu;
                }
            }
            if (!(v >= va && v <= vb)) {
                if (code == 2 || code == 3) {
                    v = wrap(v, va, vb);
                } else {
                    if (surface_beyond(at, v, false, kind, &Tv, &v, local)) return 1;
                    at = &Tv;
                }
            }
            if (order == 0) {
                if (N_surevn(at, u, v, su, sv, point)) return 1;
                if (!finite_points(point, 1)) return fail(KW_ERR_NUMERIC, kSurfaceEval);
                return 0;
            }
            if (N_surder(at, u, v, su, sv, 1, order, order, derivatives)) return 1;
            for (long k = 0; k <= order; ++k)
                if (!finite_points(derivatives[k], order - k + 1))
                    return fail(KW_ERR_NUMERIC, kSurfaceEval);
            return 0;
        }
        if (order == 0) return N_surevn(work, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, point);
        return N_surder(work, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, 1, order, order, derivatives);
    });
}

}  // extern "C"
