// Curve extension beyond an end by an arc length (N_curxcd) and to a
// parameter value (N_curxcr): a tangent line, the mirrored end portion or
// the continued end polynomial.
#include <cmath>

#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kByLength = "N_CURXCD";
constexpr const char *kToParam = "N_CURXCR";

// Mirrored pieces longer than these fractions (of the length, of the
// parameter range) are added in steps.
constexpr double kLengthSplit = 0.9313;
constexpr double kParamSplit = 0.9213;

bool kind_valid(short kind) { return kind >= 2 && kind <= 4; }

// Whole arc length of c.
short whole_length(Curve *c, double *L) {
    return arc_length(c, c->knt->U[0], c->knt->U[c->knt->m], kWholeLengthAcc, L);
}

// One extension by the arc length D (no split), the curve's length L known
// when kind is 3.
short extend_by(Curve *in, double D, double L, bool start, short kind, Curve *out,
                AllocationStack *e, AllocationStack *f) {
    const Raw c = raw_of(in);
    const double R = c.U[c.m] - c.U[0];
    if (kind == 2) {
        EndLeg leg;
        if (end_leg(c, start, kByLength, &leg)) return 1;
        const double span = start ? c.U[c.p + 1] - c.U[0] : c.U[c.m] - c.U[c.m - c.p - 1];
        const double du = std::max(D * span / (c.p * leg.l), kKnotTol * R);
        return build_tangent(in, start, leg, D, start ? c.U[0] - du : c.U[c.m] + du, out, e, f,
                             kByLength);
    }
    if (kind == 3) {
        double ue = 0.0;
        if (arc_search(in, start, D, R * D / L, kByLength, &ue, kMirrorAim)) return 1;
        Reflection ref;
        if (spacing_guard(in, start, ue, &ref)) return 1;
        const double outer = start ? 2.0 * c.U[0] - ref.ue : 2.0 * c.U[c.m] - ref.ue;
        return build_reflected(in, start, ref, outer, out, e, f, kByLength);
    }
    return build_continued(in, start, 0.0, D, out, e, f, kByLength);
}

}  // namespace

extern "C" {

short N_curxcd(Curve *curve, double len, short mode, short end, short kind, Curve *out,
               AllocationStack *e, AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (!kind_valid(kind)) return fail(KW_ERR_OPTION, kByLength);
        if (check_extension_input(curve, kByLength)) return 1;
        if (mode != 2 && !is_finite(len)) return fail(KW_ERR_ARGUMENT, kByLength);
        const bool start = end == 1;
        double D = len, L = 0.0;
        if (mode == 2 || kind == 3) {
            if (whole_length(curve, &L)) return 1;
            if (mode == 2) D = len * L;
            if (L <= MTOL && L <= PTOL) return fail(KW_ERR_ARGUMENT, kByLength);
        }
        if (!is_finite(D)) return fail(KW_ERR_ARGUMENT, kByLength);
        // Kind 3 answers D = 0 in its search (error 11); every other length
        // must be positive.
        if (!(D > 0.0) && !(kind == 3 && D == 0.0)) return fail(KW_ERR_ARGUMENT, kByLength);
        if (kind != 3 || !(D > kLengthSplit * L))
            return extend_by(curve, D, L, start, kind, out, e, f);
        // A long reflection: first the part left over after whole split steps,
        // then one step mirroring the end reached so far; every further step
        // mirrors the whole piece the step before added (its length is a step
        // within the search tolerance), so that the pieces do not pile up the
        // knots and slivers of the pieces before them.
        const double step = kSplitStep * L;
        double first = 0.0;
        const long steps = split_steps(D, kLengthSplit * L, step, &first);
        double joint = 0.0;
        return chain(
            curve, out, steps > 1 ? 2 : steps, e, f,
            [&](Curve *target, AllocationStack *owner) {
                return extend_by(curve, first, L, start, 3, target, owner, owner);
            },
            [&](Curve *target, long i, AllocationStack *owner) {
                if (i == 2) return mirror_end_piece(target, start, steps - 1, joint, target, owner, owner, kByLength);
                joint = start ? target->knt->U[0] : target->knt->U[target->knt->m];
                double Lt = 0.0;
                if (whole_length(target, &Lt)) return short(1);
                return extend_by(target, step, Lt, start, 3, target, owner, owner);
            });
    });
}

}  // extern "C"

namespace {

// One extension to the parameter u (no split).
short extend_to(Curve *in, double u, bool start, short kind, Curve *out, AllocationStack *e,
                AllocationStack *f) {
    const Raw c = raw_of(in);
    const short p = c.p;
    const double U0 = c.U[0], Um = c.U[c.m];
    const double R = Um - U0;
    if (kind == 2) {
        EndLeg leg;
        if (end_leg(c, start, kToParam, &leg)) return 1;
        const double d = start ? leg.l * (U0 - u) / (c.U[p + 1] - U0)
                               : leg.l * (u - Um) / (Um - c.U[c.m - p - 1]);
        return build_tangent(in, start, leg, d, u, out, e, f, kToParam);
    }
    if (kind == 3) {
        // Snap onto the nearest interior knot when it lies that close.
        const double ur =
            snap_to_interior_knot(c.U, c.m, p, start ? 2.0 * U0 - u : 2.0 * Um - u, kKnotTol * R);
        Reflection ref;
        if (spacing_guard(in, start, ur, &ref)) return 1;
        return build_reflected(in, start, ref, u, out, e, f, kToParam);
    }
    return build_continued(in, start, start ? U0 - u : u - Um, 0.0, out, e, f, kToParam);
}

}  // namespace

namespace knotwork::detail::ext {

short curve_mirror_chain(Curve *in, bool start, double first, double second, long repeats,
                         double outer, Curve *out, AllocationStack *e, AllocationStack *f,
                         const char *name, double *joint) {
    return chain(
        in, out, repeats > 0 ? 2 : 1, e, f,
        [&](Curve *target, AllocationStack *owner) {
            return extend_to(in, first, start, 3, target, owner, owner);
        },
        [&](Curve *target, long i, AllocationStack *owner) {
            if (i == 1) {
                *joint = start ? target->knt->U[0] : target->knt->U[target->knt->m];
                return extend_to(target, second, start, 3, target, owner, owner);
            }
            if (mirror_end_piece(target, start, repeats, *joint, target, owner, owner, name))
                return short(1);
            if (is_finite(outer)) {
                double *U = target->knt->U;
                const long m = target->knt->m;
                for (short j = 0; j <= target->p; ++j) U[start ? j : m - j] = outer;
            }
            return short(0);
        });
}

}  // namespace knotwork::detail::ext

extern "C" {

short N_curxcr(Curve *curve, double u, short end, short kind, Curve *out, AllocationStack *e,
               AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (!kind_valid(kind)) return fail(KW_ERR_OPTION, kToParam);
        if (check_extension_input(curve, kToParam)) return 1;
        if (!is_finite(u)) return fail(KW_ERR_ARGUMENT, kToParam);
        const bool start = end == 1;
        const double U0 = curve->knt->U[0], Um = curve->knt->U[curve->knt->m];
        if (start ? !(u < U0) : !(u > Um)) return fail(KW_ERR_PARAMETER, kToParam);
        if (curve->p == 1 && kind == 3) kind = 2;
        const double R = Um - U0;
        const double reach = start ? U0 - u : u - Um;
        if (kind != 3 || (end != 1 && end != 2) || !(reach > kParamSplit * R))
            return extend_to(curve, u, start, kind, out, e, f);
        // A long reflection: first to the parameter left after whole steps,
        // then one step on; every further step mirrors the whole piece the step
        // before added, so that all pieces carry the same knots. The mirrored
        // joints land on the step targets up to rounding; the last end knots
        // are u itself.
        const double step = kSplitStep * R;
        double left = 0.0;
        const long steps = split_steps(reach, kParamSplit * R, step, &left);
        const double t1 = start ? U0 - left : Um + left;
        const double first = steps == 1 ? (start ? u + step : u - step) : t1;
        const double second = steps == 1 ? u : start ? t1 - step : t1 + step;
        double joint = 0.0;
        return curve_mirror_chain(curve, start, first, second, steps - 1, u, out, e, f, kToParam,
                                  &joint);
    });
}

}  // extern "C"
