// Moving a curve end point with a change that fades out at a limit
// parameter (N_curmep), and the rigid alignment of a curve with a frame
// (N_curali).
#include <algorithm>
#include <cmath>

#include "extension/curve_pieces.h"

namespace {

using namespace knotwork::detail;
using namespace knotwork::detail::ext;

constexpr const char *kMove = "N_CURMEP";
// Cosine tolerance of the nearest-point search.
constexpr double toc = 1e-6;

// The limit parameter by the mode (0 nearest point, 1 length, 2 fraction of
// the length, 3 the parameter itself).
short limit_parameter(Curve *c, bool start, double value, short mode, Point limit, double *ul) {
    const double U0 = c->knt->U[0], Um = c->knt->U[c->knt->m];
    const double R = Um - U0;
    if (mode == 0) {
        LocalStack local;
        short found = 0;
        Point foot{0, 0, 0};
        N_gprgcp(c, -1.0, 0.5 * (MTOL + PTOL), toc, nullptr, ul, &foot, &found, local, limit);
        if (!found) return fail(KW_ERR_NUMERIC, kMove);
        return 0;
    }
    if (mode == 3) {
        if (!(value >= U0 && value <= Um)) return fail(KW_ERR_PARAMETER, kMove);
        *ul = value;
        return 0;
    }
    if (!is_finite(value)) return fail(KW_ERR_ARGUMENT, kMove);
    double d = value, du = 0.05 * R;
    if (mode == 2) {
        if (value >= 1.0) return fail(KW_ERR_ARGUMENT, kMove);
        double L = 0.0;
        if (arc_length(c, U0, Um, kWholeLengthAcc, &L)) return 1;
        d = value * L;
        du = value * R;
    }
    if (d <= MTOL && d <= PTOL) return fail(KW_ERR_ARGUMENT, kMove);
    return arc_search(c, start, d, du, kMove, ul);
}

// Snaps ul onto a knot closer than the spacing tolerance and keeps it off
// the end knots; returns the multiplicity of ul as a knot (0 when none).
long snap_limit(const Raw &c, double *ul) {
    const double R = c.U[c.m] - c.U[0];
    long best = c.p;
    for (long j = c.p + 1; j <= c.m - c.p; ++j)
        if (std::fabs(*ul - c.U[j]) < std::fabs(*ul - c.U[best])) best = j;
    if (std::fabs(*ul - c.U[best]) < kKnotTol * R) *ul = c.U[best];
    if (best == c.p && *ul == c.U[0]) {
        *ul = c.U[0] + kKnotTol * R;
        return 0;
    }
    if (best == c.m - c.p && *ul == c.U[c.m]) {
        *ul = c.U[c.m] - kKnotTol * R;
        return 0;
    }
    if (*ul != c.U[best]) return 0;
    long k = 0;
    for (long j = best; j <= c.m && c.U[j] == *ul; ++j) ++k;
    return k;
}

short displacement_degree(short option, short p) {
    const short q = option == 1 ? 2 : option == 5 ? 3 : p;
    return std::min(q, p);
}

}  // namespace

extern "C" {

short N_curmep(Curve *curve, short end, Point newPoint, double value, short mode, Point limitPoint,
               short degree, Curve *out, AllocationStack *e, AllocationStack *f) {
    if (check_extension_input(curve, kMove)) return 1;
    if (mode < 0 || mode > 3) return fail(KW_ERR_ARGUMENT, kMove);
    const bool start = end == 1;
    double ul = 0.0;
    if (limit_parameter(curve, start, value, mode, limitPoint, &ul)) return 1;
    const Raw c = raw_of(curve);
    const short p = c.p;
    const long k = snap_limit(c, &ul);
    const short q = displacement_degree(degree, p);
    const long lift = p - q + 1;  // multiplicity of ul in the raised displacement
    Curve old = *curve;
    CurveTarget result;
    if (result.prepare(curve, out, rec::Dims1{q + 1, q, 2 * q + 2}, kMove, e, f)) return 1;
    auto failed = [&]() {
        result.undo();
        return short(1);
    };
    // The displacement: one non-zero control vector, at the moved end.
    {
        ControlPoint *V = out->pol->Pw;
        for (long i = 0; i <= q + 1; ++i) V[i] = ControlPoint{0, 0, 0, KW_ABSENT_W};
        const Point E = euclid(c.P[start ? 0 : c.n]);
        V[start ? 0 : q + 1] =
            ControlPoint{newPoint.x - E.x, newPoint.y - E.y, newPoint.z - E.z, KW_ABSENT_W};
        double *T = out->knt->U;
        long w = repeat_knot(c.U[0], q + 1, T, 0);
        T[w++] = ul;
        repeat_knot(c.U[c.m], q + 1, T, w);
    }
    AllocationStack *owner = (out == curve) ? e : f;
    if (q < p && N_toocde(out, p - q, out, owner, owner)) return failed();
    LocalStack local;
    if (c.n > p) {
        double *X = S_getr1d(c.m, local);
        if (!X) return failed();
        long count = 0;
        for (long j = p + 1; j <= c.m - p - 1; ++j)
            if (c.U[j] != ul) X[count++] = c.U[j];
        for (long j = 0; j < std::max(0L, k - lift); ++j) X[count++] = ul;
        std::sort(X, X + count);
        if (count > 0) {
            KnotVector list;
            U_makknt(&list, X, count - 1);
            if (N_toocrf(out, &list, out, owner, owner)) return failed();
        }
    }
    Curve work = old;
    if (k < lift) {
        U_inicur(&work);
        if (N_toocki(&old, ul, lift - k, &work, local, local)) return failed();
    }
    const Raw W = raw_of(&work);
    // Curve and displacement now share degree and knots; a knot vector the
    // checks let through with runs beyond the degree could still differ.
    if (out->pol->n != W.n) {
        result.undo();
        return fail(KW_ERR_KNOTS, kMove);
    }
    const bool three_d = !is_2d(W.P[0]) || newPoint.z != 0.0;
    const bool rational = is_rational(W.P[0]);
    ControlPoint *Q = out->pol->Pw;
    for (long i = 0; i <= W.n; ++i) {
        double x = 0, y = 0, z = 0;
        A_exteco(W.P[i], &x, &y, &z);
        const double s = rational ? W.P[i].w : 1.0;
        Q[i] = ControlPoint{s * (x + Q[i].wx), s * (y + Q[i].wy),
                            three_d ? s * (z + Q[i].wz) : KW_ABSENT_Z,
                            rational ? W.P[i].w : KW_ABSENT_W};
    }
    result.commit();
    return 0;
}

short N_curali(Curve *curve, double u, Point origin, Point xAxis, Point yAxis, Point zAxis) {
    if (is_2d(curve->pol->Pw[0])) U_cur2t3(curve);
    Point C, T, N, B;
    if (N_curfre(curve, u, KW_SIDE_RIGHT, &C, &T, &N, &B)) return 1;
    LocalStack local;
    RealMatrix M;
    M_inirma(&M);
    if (G_traort(C, T, N, B, origin, xAxis, yAxis, zAxis, &M, local)) return 1;
    N_curtra(curve, &M);
    return 0;
}

}  // extern "C"
