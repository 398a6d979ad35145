// Curve extension until the curve ends at a given point (N_curxcp): a new
// straight span for degree 1, a quadratic tangent arc raised to the degree
// (kind 2), or the continued end polynomial with its far point moved onto
// the target (kind 4).
#include <algorithm>
#include <cmath>

#include "basis/bezier_internal.h"
#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kToPoint = "N_CURXCP";
// Share of |T - E| for the fallback middle point of the tangent arc.
constexpr double kAhead = 0.2;
// Sine of the angle below which the target counts as on the tangent line.
constexpr double kOnLine = 1e-12;

// Length factor of the continued piece by degree.
double length_factor(short p) {
    if (p == 2) return 0.9;
    if (p == 3) return 0.6;
    if (p == 4) return 0.4;
    return 0.3;
}

// The target as a control point and what it does to the curve's z.
struct Target {
    ControlPoint T;     // weight 1 on a rational curve, z marker when the result stays 2-D
    Point geometric;    // the target with a z marker read as 0
    bool lift = false;  // a 2-D curve that becomes 3-D (z = 0 on its old points)
};

Target make_target(const Raw &c, Point T) {
    Target t;
    t.geometric = T;
    if (is_absent_z(T.z)) t.geometric.z = 0.0;
    const bool flat = is_2d(c.P[0]);
    t.T = ControlPoint{T.x, T.y, t.geometric.z, is_rational(c.P[0]) ? 1.0 : KW_ABSENT_W};
    if (flat && (T.z == 0.0 || is_absent_z(T.z))) t.T.wz = KW_ABSENT_Z;
    t.lift = flat && !is_absent_z(t.T.wz);
    return t;
}

// Gives every 2-D point of the result z = 0.
void lift_points(Curve *out) {
    for (long i = 0; i <= out->pol->n; ++i)
        if (is_2d(out->pol->Pw[i])) out->pol->Pw[i].wz = 0.0;
}

double gap(const ControlPoint &a, const ControlPoint &b) {
    return distance(euclid(a), euclid(b));
}

short extend_linear(Curve *in, bool start, const Target &t, Curve *out, AllocationStack *e,
                    AllocationStack *f) {
    const Raw c = raw_of(in);
    const double R = c.U[c.m] - c.U[0];
    double delta = c.U[c.m] - c.U[0];
    bool uniform = false;
    if (c.m >= 4) {
        delta = c.U[2] - c.U[1];
        uniform = true;
        for (long i = 3; i <= c.m - 1; ++i)
            if (std::fabs(c.U[i] - c.U[i - 1] - delta) > kKnotTol * R) uniform = false;
    }
    if (!start) delta = c.U[c.m] - c.U[c.m - 2];
    if (!uniform) {
        const ControlPoint &end = c.P[start ? 0 : c.n];
        const ControlPoint &next = c.P[start ? 1 : c.n - 1];
        const double e1 = gap(end, t.T), e2 = gap(end, next);
        if (!M_chkfop(e1, e2, 4)) delta *= e1 / e2;
    }
    // A target on the end point would give a knot of multiplicity 3.
    delta = std::max(delta, kKnotTol * R);
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{c.n + 1, 1, c.m + 1}, kToPoint, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    if (start) {
        P[0] = t.T;
        std::copy(c.P, c.P + c.n + 1, P + 1);
        V[0] = V[1] = c.U[0] - delta;
        copy_knots(c.U, 1, c.m, V, 2);
    } else {
        std::copy(c.P, c.P + c.n + 1, P);
        P[c.n + 1] = t.T;
        copy_knots(c.U, 0, c.m - 1, V, 0);
        V[c.m] = V[c.m + 1] = c.U[c.m] + delta;
    }
    if (t.lift) lift_points(out);
    result.commit();
    return 0;
}

short extend_continued(Curve *in, bool start, const Target &t, Curve *out, AllocationStack *e,
                       AllocationStack *f) {
    const Raw c = raw_of(in);
    const short p = c.p;
    const double R = c.U[c.m] - c.U[0];
    double x = 0.0;
    const long s = end_run(c, start, &x);
    LocalStack local;
    long **C = triangle_or_built(nullptr, p, local, kToPoint);
    if (!C) return 1;
    Curve work = *in;
    if (s < p) {
        U_inicur(&work);
        if (N_toocki(in, x, p - s, &work, local, local)) return 1;
    }
    const Raw W = raw_of(&work);
    const Point E = euclid(W.P[start ? 0 : W.n]);
    const Point Q = euclid(W.P[start ? p : W.n - p]);
    const double h = start ? W.U[p + 1] - W.U[0] : W.U[W.m] - W.U[W.m - p - 1];
    const double a = length_factor(p) * distance(t.geometric, E) * h;
    const double b = distance(E, Q);
    if (M_chkfop(a, b, 4)) return fail(KW_ERR_ARGUMENT, kToPoint);
    const double delta = std::max(a / b, kKnotTol * R);
    ControlPoint Dk[kMaxDegree + 1];
    end_differences(W, start, C, Dk);
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{W.n + p, p, W.m + p}, kToPoint, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    if (start) {
        std::copy(W.P, W.P + W.n + 1, P + p);
        copy_knots(W.U, 1, W.m, V, p + 1);
        repeat_knot(c.U[0] - delta, p + 1, V, 0);
    } else {
        std::copy(W.P, W.P + W.n + 1, P);
        copy_knots(W.U, 0, W.m - 1, V, 0);
        repeat_knot(c.U[c.m] + delta, p + 1, V, W.m);
    }
    // Derivatives 1..p-1 continue; the far point is the target.
    ControlPoint *fresh = start ? P : P + W.n + 1;
    continue_points(Dk, C, p, static_cast<short>(p - 1), delta / h, start, fresh);
    ControlPoint &far = start ? P[0] : P[W.n + p];
    far = t.T;
    if (is_rational(W.P[0])) {
        const long first = start ? 1 : W.n + 1;
        for (long i = first; i < first + p - 1; ++i)
            if (!(P[i].w >= WMIN && P[i].w <= WMAX)) {
                result.undo();
                return fail(KW_ERR_WEIGHT, kToPoint);
            }
        A_scacpt(start ? P[1].w : P[W.n + p - 1].w, t.T, &far);
    }
    if (t.lift) lift_points(out);
    // The joint is C^(p-1) in exact arithmetic, but a far target makes the
    // new points large and their rounding would reach the old range: the
    // removals go only as far as the curve stays within rounding of itself.
    AllocationStack *owner = (out == in) ? e : f;
    const double tol = joint_tolerance(c);
    long removed = 0;
    if (N_toocrm(out, start ? c.U[0] : c.U[c.m], p - 1, tol, &removed, out, owner) ||
        (s < p && N_toocrm(out, x, p - s, tol, &removed, out, owner))) {
        result.undo();
        return 1;
    }
    result.commit();
    return 0;
}

// The middle point of the quadratic tangent arc from E (derivative D) to
// the target, or an error.
short tangent_middle(bool start, const Point &E, const Point &D, const Point &T, Point *X) {
    const double dd = dot(D, D);
    double tF = dot(difference(T, E), D) / dd;
    const Point M = combine(0.5, E, 0.5, T);
    Point V;
    double d = 0.0;
    if (G_vecnor(difference(T, E), &V, &d)) return 1;
    // The target on the tangent line (within the rounding of the unit
    // vector V: sin of the angle to D at most kOnLine): it must lie ahead.
    if (length(cross(V, D)) <= kOnLine * std::sqrt(dd)) {
        const double ahead = start ? -dot(V, D) : dot(V, D);
        if (!(ahead > 0.0)) return fail(KW_ERR_ARGUMENT, kToPoint);
        *X = M;
        return 0;
    }
    // The perpendicular bisector of E and T in the plane of D and T - E
    // meets the tangent line where (E + t D - M).V = 0.
    double tI = 0.0;
    const double dv = dot(D, V);
    if (M_chkfop(0.5 * d, dv, 4))
        tI = start ? std::fabs(tF) + 1.0 : -(std::fabs(tF) + 1.0);
    else
        tI = 0.5 * d / dv;
    if (start) {
        tF = -tF;
        tI = -tI;
    }
    double tc = 0.0;
    bool have = false;
    if (tF > 0.0 && tI > 0.0) {
        tc = std::min(tF, tI);
        have = true;
    } else if (tF > 0.0 || tI > 0.0) {
        tc = tF > 0.0 ? tF : tI;
        have = true;
    }
    const double dir = start ? -1.0 : 1.0;
    if (have) {
        const Point cand = combine(1.0, E, dir * tc, D);
        const double gapE = distance(cand, E);
        if (gapE <= MTOL && gapE <= PTOL && gapE < kAhead * d) have = false;
        if (have) {
            *X = cand;
            return 0;
        }
    }
    *X = combine(1.0, E, dir * kAhead * d / std::sqrt(dd), D);
    return 0;
}

short extend_tangent_arc(Curve *in, bool start, const Target &t, Curve *out, AllocationStack *e,
                         AllocationStack *f) {
    const Raw c = raw_of(in);
    const short p = c.p;
    const double R = c.U[c.m] - c.U[0];
    Point Dv[2];
    if (N_curder(in, start ? c.U[0] : c.U[c.m], start ? KW_SIDE_RIGHT : KW_SIDE_LEFT, 1, Dv))
        return 1;
    const Point E = Dv[0], D = Dv[1];
    const double speed = length(D);
    if (speed <= MTOL && speed <= PTOL) return fail(KW_ERR_ZERO_VECTOR, kToPoint);
    Point X;
    if (tangent_middle(start, E, D, t.geometric, &X)) return 1;
    const ControlPoint &Pe = c.P[start ? 0 : c.n];
    ControlPoint mid{X.x, X.y, X.z, KW_ABSENT_W};
    if (is_rational(Pe)) mid = weight(0.5 * (Pe.w + 1.0), X);
    if (is_absent_z(t.T.wz)) mid.wz = KW_ABSENT_Z;
    CurveTarget result;
    if (result.prepare(in, out, rec::Dims1{c.n + p, p, c.m + p}, kToPoint, e, f)) return 1;
    ControlPoint *P = out->pol->Pw;
    double *V = out->knt->U;
    // The arc's polygon counted from the joint, raised to degree p.
    ControlPoint Q[kMaxDegree + 1] = {Pe, mid, t.T};
    if (t.lift) Q[0].wz = 0.0;
    for (short i = 3; i <= p; ++i) {
        Q[i] = Q[i - 1];
        for (short k = i - 1; k >= 1; --k)
            Q[k] = combine(double(k) / i, Q[k - 1], 1.0 - double(k) / i, Q[k]);
    }
    if (start) {
        for (short k = 0; k <= p; ++k) P[p - k] = Q[k];
        std::copy(c.P, c.P + c.n + 1, P + p);
    } else {
        std::copy(c.P, c.P + c.n + 1, P);
        for (short k = 0; k <= p; ++k) P[c.n + k] = Q[k];
    }
    if (t.lift) lift_points(out);
    // Knot step for the curve's end speed at the joint.
    const ControlPoint &joint = start ? P[p] : P[c.n];
    const ControlPoint &next = start ? P[p - 1] : P[c.n + 1];
    double LD = speed / p;
    if (is_rational(Pe)) LD *= joint.w / next.w;
    const double delta = std::max(gap(joint, next) / LD, kKnotTol * R);
    if (start) {
        repeat_knot(c.U[0] - delta, p + 1, V, 0);
        copy_knots(c.U, 1, c.m, V, p + 1);
    } else {
        copy_knots(c.U, 0, c.m - 1, V, 0);
        repeat_knot(c.U[c.m] + delta, p + 1, V, c.m);
    }
    result.commit();
    return 0;
}

}  // namespace

extern "C" {

short N_curxcp(Curve *in, Point target, short end, short kind, Curve *out, AllocationStack *e,
               AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (check_extension_input(in, kToPoint)) return 1;
        if (in->p >= 2 && kind != 2 && kind != 4) return fail(KW_ERR_OPTION, kToPoint);
        const bool start = end == 1;
        const Target t = make_target(raw_of(in), target);
        if (in->p == 1) return extend_linear(in, start, t, out, e, f);
        if (kind == 4) return extend_continued(in, start, t, out, e, f);
        return extend_tangent_arc(in, start, t, out, e, f);
    });
}

}  // extern "C"
