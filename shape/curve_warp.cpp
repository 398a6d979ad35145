// Curve warping: the control points whose basis functions live inside a
// parameter range are pushed along a direction by amounts that follow a
// warp profile, evaluated at each control point's chord-length place in the
// range. Step 1 refines the range, finds the moved control points and their
// profile parameters and warps; step 2 warps again into a separate result;
// step 3 takes the surplus knots out again.
#include <algorithm>
#include <cmath>

#include "core/geom_inline.h"
#include "shape/edit_mode.h"
#include "shape/warp_displacement.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_SHACWA";

// Step 1: refine [a', b'] (refine = 1), copy the curve into out when they
// differ, and hand back the moved range first..last and the profile
// parameters on stackOut.
short prepare(Curve *in, double a, double b, long nk, long ma, long mb, short refine,
              double **parameters, long *first, long *last, Curve *out, AllocationStack *stackIn,
              AllocationStack *stackOut) {
    const short p = in->p;
    double *U = in->knt->U;
    long m = in->knt->m;
    const double a1 = std::max(a, U[0]);
    const double b1 = std::min(b, U[m]);
    if (refine == 1) {
        const long k = share_of_count((b1 - a1) / (b - a), std::max<long>(nk, 3L * p));
        LocalStack local;
        KnotVector X;
        if (region_knots(in->knt, p, a1, b1, k, ma, mb, local, &X)) return 1;
        if (X.m >= 0 && N_toocrf(in, &X, in, stackIn, stackIn)) return 1;
    }
    if (out != in) {
        if (U_curchk(out, in->pol->n, p, in->knt->m, kName, stackOut)) return 1;
        if (U_curcop(in, out, stackOut)) return 1;
    }
    const long N = in->pol->n;
    const ControlPoint *P = in->pol->Pw;
    U = in->knt->U;
    m = in->knt->m;
    long f = 0, l = 0;
    if (N_kntfsp(in->knt, p, a1, KW_SIDE_RIGHT, &f) || N_kntfsp(in->knt, p, b1, KW_SIDE_RIGHT, &l))
        return 1;
    if (a == U[0]) f = 1;
    if (a < U[0]) f = 0;
    if (b == U[m]) l = N + p;
    if (b > U[m]) l = N + p + 1;
    if (refine == 0 && l - p - f - 1 < p) return fail(KW_ERR_ARGUMENT, kName);
    const long cnt = l - p - f + 1;
    if (cnt < 1) return fail(KW_ERR_ARGUMENT, kName);
    double *t = S_getr1d(cnt, stackOut);
    if (!t) return 1;

    // The polygon of the range: its two ends (reflected past the curve's
    // ends when the range sticks out) and the moved control points.
    ControlPoint E0 = P[std::max<long>(f - 1, 0)];
    ControlPoint E1 = P[std::min(l - p, N)];
    if (f == 0) A_comcpt(2.0, P[0], -1.0, P[1], &E0);
    if (l == N + p + 1) A_comcpt(2.0, P[N], -1.0, P[N - 1], &E1);
    const auto vertex = [&](long i) { return i == 0 ? E0 : i == cnt ? E1 : P[f + i - 1]; };
    t[0] = 0.0;
    for (long i = 1; i <= cnt; ++i) {
        double d = 0.0;
        G_discpp(vertex(i - 1), vertex(i), &d);
        t[i] = t[i - 1] + d;
    }
    const double L = t[cnt];
    // A polygon of no length has no chord-length places.
    if (!(L > 0.0) || !std::isfinite(L)) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 1; i < cnt; ++i) t[i] /= L;
    t[cnt] = 1.0;
    if (a < U[0] || b > U[m]) {
        const double s0 = a < U[0] ? (U[0] - a) / (b - a) : 0.0;
        const double s1 = b > U[m] ? (U[m] - a) / (b - a) : 1.0;
        for (long i = 1; i < cnt; ++i) t[i] = s0 + t[i] * (s1 - s0);
        t[0] = s0;
        t[cnt] = s1;
    }
    *parameters = t;
    *first = f;
    *last = l;
    return 0;
}

}  // namespace

extern "C" {

short N_shacwa(Curve *in, double a, double b, long nk, long ma, long mb, Curve *dircurve,
               CurveFunction *profile, double factor, double tol, Point direction, short mode,
               short refine, double **parameters, long *first, long *last, Curve *out,
               AllocationStack *stackIn, AllocationStack *stackOut) {
    if (E_curdef(in, kName)) return 1;
    const long N0 = in->pol->n;
    const short p = in->p;
    const double *U0 = in->knt->U;
    const long m0 = in->knt->m;
    if (!(a < b) || !(a < U0[m0]) || !(b > U0[0])) return fail(KW_ERR_ARGUMENT, kName);
    if (check_edit_mode(mode, kName)) return 1;
    const bool planar = is_planar_record(in);

    if (mode == kEditClean) {
        const long i1 = a <= U0[0] ? p + 1 : *first + (p + 1) / 2;
        const long i2 = b >= U0[m0] ? N0 : *last - (p + 2) / 2;
        if (N_shacra(out, tol, i1, i2, stackOut)) return 1;
        if (planar) U_cur3t2(out);
        return 0;
    }
    if (mode == kEditRepeat) {
        if (check_repeat_target(in, out, kName)) return 1;
        if (*first < 0 || *last - p - 1 > N0) return fail(KW_ERR_ARGUMENT, kName);
    } else if (prepare(in, a, b, nk, ma, mb, refine, parameters, first, last, out, stackIn,
                       stackOut)) {
        return 1;
    }

    // Every scale and direction is found and checked, and kept, before a
    // control point is written.
    const long f = *first;
    const long l = *last;
    const double *t = *parameters;
    WarpDisplacement<CurveProfileTerms, double> disp{{profile, dircurve}, factor, direction, kName};
    if (disp.setup(0.5)) return 1;
    const long moved = l - p - f;  // control points f..l-p-1
    LocalStack local;
    double *scale = moved > 0 ? S_getr1d(moved - 1, local) : nullptr;
    Point *dir = scale ? S_getp1d(moved - 1, local) : nullptr;
    if (moved > 0 && !dir) return 1;
    for (long c = f; c <= l - p - 1; ++c)
        if (disp.at(t[c - f + 1], &scale[c - f], &dir[c - f])) return 1;
    ControlPoint *Q = out->pol->Pw;
    const ControlPoint *P = in->pol->Pw;
    for (long c = f; c <= l - p - 1; ++c) {
        Point X{0, 0, 0};
        double w = 0.0;
        A_mapcpt(P[c], &X, &w);
        A_updpoi(scale[c - f], dir[c - f], &X);
        A_weight(w, X, &Q[c]);
    }
    if (planar) U_cur3t2(out);
    return 0;
}

}  // extern "C"
