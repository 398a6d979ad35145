// Surface extension across a boundary until the new boundary is a target
// curve (N_surxsc): the length is measured on five isocurves extended to
// the target's points, the new strip is a quadratic tangent strip raised to
// the degree (kind 2) or the continued boundary strip (kind 4), and the
// joint knot is removed within MTOL.
#include <algorithm>

#include "basis/bezier_internal.h"
#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kToCurve = "N_SURXSC";
constexpr int kIsocurves = 5;

// Gives every 2-D control point of a net z = 0.
void lift_net(Surface *s) {
    rec::for_each_point(s, [](ControlPoint &P) {
        if (is_2d(P)) P.wz = 0.0;
    });
}

// The mean parameter length of the extensions of the isocurves along u at
// five parameters of v, each extended to the target's point there.
short measure_extension(Surface *S, Curve *c, bool start, short kind, double *delta) {
    const double V0 = S->vknt->U[0], Vm = S->vknt->U[S->vknt->m];
    const double U0 = S->uknt->U[0], Um = S->uknt->U[S->uknt->m];
    const double step = (Vm - V0) / 4.0;
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k < kIsocurves; ++k) {
        const double t = k == 4 ? Vm : V0 + k * step;
        LocalStack scratch;
        Curve iso, ext;
        U_inicur(&iso);
        U_inicur(&ext);
        if (N_tooscx(S, t, 1, &iso, scratch)) return 1;
        Point T;
        // A target point that cannot be had leaves this isocurve out.
        if (N_curevn(c, t, KW_SIDE_RIGHT, &T)) continue;
        if (N_curxcp(&iso, T, start ? 1 : 2, kind, &ext, scratch, scratch)) continue;
        ++count;
        sum += start ? U0 - ext.knt->U[0] : ext.knt->U[ext.knt->m] - Um;
    }
    if (count == 0) return fail(KW_ERR_NUMERIC, kToCurve);
    *delta = sum / count;
    return 0;
}

// The new inner points of one column of the strip, k = 1..g-1 steps from
// the boundary: Y[0..g] the column's points from the boundary inwards,
// target the new boundary point.
void tangent_strip(const ControlPoint *Y, const ControlPoint &target, short g, double a, double b,
                   ControlPoint *out) {
    ControlPoint Q[kMaxDegree + 1];
    Q[0] = Y[0];
    Q[1] = combine(a + b, Y[0], -a, Y[1]);
    Q[2] = target;
    for (short i = 3; i <= g; ++i) {
        Q[i] = Q[i - 1];
        for (short k = i - 1; k >= 1; --k)
            Q[k] = combine(double(k) / i, Q[k - 1], 1.0 - double(k) / i, Q[k]);
    }
    for (short k = 1; k < g; ++k) out[k] = Q[k];
}

}  // namespace

extern "C" {

short N_surxsc(Surface *in, Curve *curve, short direction, short side, short kind, Surface *out,
               AllocationStack *e, AllocationStack *f) {
    return keeping_error_state([&]() -> short {
        if (E_surdef(in, kToCurve) || E_curdef(curve, kToCurve)) return 1;
        const bool along_u = direction == 1;
        const bool start = side == 1;
        const short g = along_u ? in->p : in->q;
        if (g >= 2 && kind != 2 && kind != 4) return fail(KW_ERR_OPTION, kToCurve);
        LocalStack local;
        Surface S;
        Curve c;
        U_inisur(&S);
        U_inicur(&c);
        if (U_curcop(curve, &c, local) || U_surcop(in, &S, local)) return 1;
        // Work along u: direction 2 on the exchanged surface.
        if (!along_u && U_swapuv(&S, local)) return 1;
        // One dimension for both: a 2-D partner of a 3-D one gets z = 0.
        if (is_2d(S.net->Pw[0][0]) && !is_2d(c.pol->Pw[0])) lift_net(&S);
        if (!is_2d(S.net->Pw[0][0]) && is_2d(c.pol->Pw[0])) U_cur2t3(&c);
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        U_surpar(&S, &umin, &umax, &vmin, &vmax);
        if (N_toocsc(&c, &S, 2, vmin, vmax, local)) return 1;
        double delta = 0.0;
        if (measure_extension(&S, &c, start, kind, &delta)) return 1;
        const short p = S.p;
        // Kind 4: the boundary strip made a Bezier strip in u.
        long s = 0;
        double x = 0.0;
        if (kind == 4 && p > 1) {
            const long mu = S.uknt->m;
            const double *U = S.uknt->U;
            const long i0 = start ? p + 1 : mu - p - 1;
            x = U[i0];
            for (long i = i0; i >= 0 && i <= mu && U[i] == x; i += start ? 1 : -1) ++s;
            s = std::min<long>(s, p);
            if (s < p && N_tooski(&S, x, p - s, 1, &S, local, local)) return 1;
        }
        const long n = S.net->n, m = S.net->m, mu = S.uknt->m;
        const double *U = S.uknt->U;
        ControlPoint **P = S.net->Pw;
        const ControlPoint *C = c.pol->Pw;
        Surface R;
        U_inisur(&R);
        if (rec::prepare(&R, rec::Dims2{n + p, m, p, S.q, mu + p, S.vknt->m}, kToCurve, local))
            return 1;
        copy_knots(S.vknt->U, 0, S.vknt->m, R.vknt->U, 0);
        ControlPoint **Q = R.net->Pw;
        const long shift = start ? p : 0;  // row of the old row 0 in the result
        for (long i = 0; i <= n; ++i)
            for (long j = 0; j <= m; ++j) Q[i + shift][j] = P[i][j];
        const long far_row = start ? 0 : n + p;
        for (long j = 0; j <= m; ++j) Q[far_row][j] = C[j];
        if (start) {
            repeat_knot(U[0] - delta, p + 1, R.uknt->U, 0);
            copy_knots(U, 1, mu, R.uknt->U, p + 1);
        } else {
            copy_knots(U, 0, mu - 1, R.uknt->U, 0);
            repeat_knot(U[mu] + delta, p + 1, R.uknt->U, mu);
        }
        // The inner new rows, column by column; Y[k] is k rows from the boundary.
        const bool rational = is_rational(P[0][0]);
        const double h = start ? U[p + 1] - U[0] : U[mu] - U[mu - p - 1];
        auto Y_of = [&](long j, ControlPoint *Y) {
            for (short k = 0; k <= p; ++k) Y[k] = P[start ? k : n - k][j];
        };
        auto row_of = [&](short k) { return start ? p - k : n + k; };  // result row k steps out
        if (p > 1 && kind == 2) {
            double rate = 0.0;
            if (rational) {
                rate = -1e20;
                for (long j = 0; j <= m; ++j) {
                    const double w0 = P[start ? 0 : n][j].w, w1 = P[start ? 1 : n - 1][j].w;
                    rate = std::max(rate, (2.0 * p / h) * (w1 - w0) / w0);
                }
            }
            const double a = p * delta / (2.0 * h), b = 1.0 + rate * delta / 2.0;
            for (long j = 0; j <= m; ++j) {
                ControlPoint Y[kMaxDegree + 1], fresh[kMaxDegree + 1];
                Y_of(j, Y);
                tangent_strip(Y, C[j], p, a, b, fresh);
                for (short k = 1; k < p; ++k) Q[row_of(k)][j] = fresh[k];
            }
        } else if (p > 1 && kind == 4) {
            long **B = triangle_or_built(nullptr, p, local, kToCurve);
            if (!B) return 1;
            for (long j = 0; j <= m; ++j) {
                ControlPoint Y[kMaxDegree + 1], Dk[kMaxDegree + 1], fresh[kMaxDegree + 1];
                Y_of(j, Y);
                end_differences(Raw{p, p, 2L * p + 1, Y, nullptr}, true, B, Dk);
                continue_points(Dk, B, p, static_cast<short>(p - 1), delta / h, true, fresh);
                for (short k = 1; k < p; ++k) {
                    const ControlPoint &X = fresh[p - k];
                    if (rational && !(X.w >= WMIN && X.w <= WMAX))
                        return fail(KW_ERR_WEIGHT, kToCurve);
                    Q[row_of(k)][j] = X;
                }
            }
        }
        if (!along_u && U_swapuv(&R, local)) return 1;
        const rec::Dims2 sizes = rec::dims_of(&R);
        SurfaceTarget result;
        if (result.prepare(in, out, sizes, kToCurve, e, f)) return 1;
        rec::for_each_index(sizes, [&](long i, long j) { out->net->Pw[i][j] = R.net->Pw[i][j]; });
        rec::copy_knots(&R, out);
        // Knot removals in place on the result, with the stack that owns it.
        AllocationStack *owner = (out == in) ? e : f;
        const short dir = along_u ? 1 : 2;
        const double joint = start ? umin : umax;
        const long joint_count = kind == 2 ? 1 : p - 1;
        long removed = 0;
        if ((kind == 4 && p > 1 && s < p &&
             N_toosrm(out, x, p - s, 100.0 * MTOL, dir, &removed, out, owner)) ||
            (joint_count > 0 &&
             N_toosrm(out, joint, joint_count, MTOL, dir, &removed, out, owner))) {
            result.undo();
            return 1;
        }
        result.commit();
        return 0;
    });
}

}  // extern "C"
