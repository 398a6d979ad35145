// Joining a chain of curves into one composite curve: each piece gets its
// own slot of the parameter range (its own parameter length, or its share
// of the total arc length), all are raised to the highest degree, and the
// ends are joined with position continuity at the midpoint of the two end
// points.
#include <algorithm>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kName = "N_IGS102";

// Relative tolerance of the piece lengths in the arc-length modes.
constexpr double kLengthEps = 0.001;
// The mode that keeps each piece's own parameter length.
constexpr short kOwnLengths = 6;
// The mode that keeps the outer ends of dropped end pieces.
constexpr short kKeepEnds = 2;

double first_knot(const Curve *c) {
    return c->knt->U[0];
}
double last_knot(const Curve *c) {
    return c->knt->U[c->knt->m];
}

// The Euclidean point of P (z = 0 for a 2-D point) weighted by w.
ControlPoint reweighted(const ControlPoint &P, double w) {
    const Point E = euclid(P);
    return ControlPoint{w * E.x, w * E.y, w * E.z, w};
}

}  // namespace

extern "C" {

short N_igs102(long n, Curve **pieces, short mode, double tol, Curve *out,
               AllocationStack *pieceStack, AllocationStack *outStack) {
    if (n < 0) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 0; i <= n; ++i)
        if (check_curve_shape(pieces[i], kName)) return 1;
    LocalStack local;
    short *dropped = S_getf1d(n, local);
    if (!dropped) return 1;
    short P = 1;
    for (long i = 0; i <= n; ++i) dropped[i] = 0;

    // Parameter slots.
    if (mode == kOwnLengths) {
        double t = 0.0;
        for (long i = 0; i <= n; ++i) {
            Curve *c = pieces[i];
            P = std::max(P, c->p);
            const double range = last_knot(c) - first_knot(c);
            if (range != 0.0) {
                N_kntsca(c->knt, c->p, Interval{t, t + range});
                t += range;
            } else {
                dropped[i] = 1;
            }
        }
    } else {
        double *length = S_getr1d(n, local);
        if (!length) return 1;
        double total = 0.0;
        for (long i = 0; i <= n; ++i) {
            Curve *c = pieces[i];
            if (N_gprcle(c, first_knot(c), last_knot(c), kLengthEps, 2, &length[i])) return 1;
            total += length[i];
        }
        double t = 0.0;
        for (long i = 0; i <= n; ++i) {
            Curve *c = pieces[i];
            P = std::max(P, c->p);
            // A piece of no length has no share, whatever the tolerance.
            if (length[i] > tol && length[i] > 0.0) {
                const double e = i < n ? t + length[i] / total : 1.0;
                N_kntsca(c->knt, c->p, Interval{t, e});
                t = e;
            } else {
                dropped[i] = 1;
            }
        }
    }
    long kept = 0;
    for (long i = 0; i <= n; ++i) kept += dropped[i] ? 0 : 1;
    if (kept == 0) return fail(KW_ERR_ARGUMENT, kName);

    // A common degree, weights and z everywhere.
    bool rational = false, solid = false;
    long N = 0;
    for (long i = 0; i <= n; ++i) {
        if (dropped[i]) continue;
        Curve *c = pieces[i];
        if (c->p < P && N_toocde(c, P - c->p, c, pieceStack, pieceStack)) return 1;
        ControlPoint *Pw = c->pol->Pw;
        for (long j = 0; j <= c->pol->n; ++j) {
            rational = rational || is_rational(Pw[j]);
            solid = solid || !is_2d(Pw[j]);
        }
        N += c->pol->n;
    }
    for (long i = 0; i <= n; ++i) {
        if (dropped[i]) continue;
        ControlPoint *Pw = pieces[i]->pol->Pw;
        for (long j = 0; j <= pieces[i]->pol->n; ++j) {
            if (is_absent_w(Pw[j].w)) Pw[j].w = 1.0;
            if (is_absent_z(Pw[j].wz)) Pw[j].wz = 0.0;
        }
    }
    if (U_curchk(out, N, P, N + P + 1, kName, outStack)) return 1;

    // The join.
    ControlPoint *Q = out->pol->Pw;
    double *V = out->knt->U;
    long j = 0;   // last control point written
    long k = -1;  // last knot written
    bool first = true;
    for (long i = 0; i <= n; ++i) {
        if (dropped[i]) continue;
        const Curve *c = pieces[i];
        const ControlPoint *Pw = c->pol->Pw;
        const double *U = c->knt->U;
        double s = 1.0;
        if (first) {
            for (long a = 0; a <= P; ++a) V[++k] = U[a];
            Q[0] = Pw[0];
            first = false;
        } else {
            if (division_unsafe(Q[j].w, Pw[0].w)) return fail(KW_ERR_NUMERIC, kName);
            s = Q[j].w / Pw[0].w;
            Q[j].wx = 0.5 * (Q[j].wx + s * Pw[0].wx);
            Q[j].wy = 0.5 * (Q[j].wy + s * Pw[0].wy);
            Q[j].wz = 0.5 * (Q[j].wz + s * Pw[0].wz);
        }
        for (long a = 1; a <= c->pol->n; ++a) {
            const ControlPoint &R = Pw[a];
            Q[++j] = ControlPoint{s * R.wx, s * R.wy, s * R.wz, s * R.w};
        }
        for (long a = P + 1; a <= c->knt->m - 1; ++a) V[++k] = U[a];
    }
    V[k + 1] = V[k];

    if (mode == kKeepEnds) {
        if (dropped[0]) Q[0] = reweighted(pieces[0]->pol->Pw[0], Q[0].w);
        if (dropped[n]) Q[N] = reweighted(pieces[n]->pol->Pw[pieces[n]->pol->n], Q[N].w);
    }
    for (long a = 0; a <= N; ++a) {
        if (!rational) Q[a].w = KW_ABSENT_W;
        if (!solid) Q[a].wz = KW_ABSENT_Z;
    }
    return 0;
}

}  // extern "C"
