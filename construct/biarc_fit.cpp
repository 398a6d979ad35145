// Approximation of a planar point sequence within a tolerance by a
// tangent-continuous chain of biarcs: windows of data intervals, each
// bridged by one biarc between its end points with the tangents there and
// accepted when every data point inside the window lies within the
// tolerance of the biarc; windows as long as allowed, shortened by
// bisection.
#include <cmath>

#include "construct/local_rules.h"
#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_FITCBA";

// The first control-point count of the pre-fitted cubic: ln(g / tol) (at
// least 1) times 2 lambda (cx + cy) / b (at least 16; 16 when the box is
// flat in x or y), clamped to n before truncation so that an infinite or
// NaN product (tol = 0) gives n.
long prefit_count(const Point *Q, long n, double tol) {
    Point lo = Q[0], hi = Q[0];
    double lambda = 0.0;
    for (long i = 1; i <= n; ++i) {
        lo = Point{std::fmin(lo.x, Q[i].x), std::fmin(lo.y, Q[i].y), std::fmin(lo.z, Q[i].z)};
        hi = Point{std::fmax(hi.x, Q[i].x), std::fmax(hi.y, Q[i].y), std::fmax(hi.z, Q[i].z)};
        lambda += knotwork::detail::distance(Q[i], Q[i - 1]);
    }
    const double g = knotwork::detail::distance(lo, hi);
    const double ex = hi.x - lo.x, ey = hi.y - lo.y;
    double f2 = 16.0;
    if (ex > 0.0 && ey > 0.0) {
        double cx = 4.0, cy = 4.0;
        if (ex > ey)
            cx = std::trunc(4.0 * ex / ey);
        else
            cy = std::trunc(4.0 * ey / ex);
        f2 = 2.0 * lambda * (cx + cy) / (2.0 * (ex + ey));
        if (!(f2 >= 16.0)) f2 = 16.0;
    }
    double f1 = std::log(g / tol);
    if (f1 < 1.0) f1 = 1.0;
    const double product = f1 * f2;
    if (!(product < static_cast<double>(n))) return n;
    return static_cast<long>(std::trunc(product));
}

// Option 3: a cubic fitted to P (least squares with m + 1 control points,
// m raised until every residual is within tol, at most n) supplies the
// window ends E and the tangents T at the data parameters, refined by
// inverting the data onto it.
short prefit(const Point *P, long n, bool closed, double tol, Point *E, Point *T,
             AllocationStack *local) {
    using namespace knotwork::detail;
    long m = prefit_count(P, n, tol);
    const long h = m / 2 > 1 ? m / 2 : 1;
    double *u = S_getr1d(n, local);
    KnotVector *knots = u ? S_getknt(n + 4, local) : nullptr;
    if (!knots) return 1;
    Curve C;
    U_inicur(&C);
    if (U_getcur(&C, n, 3, n + 4, local)) return 1;
    Point *Pv = const_cast<Point *>(P);
    if (N_fitcpa(Pv, n, KW_DATA_POINTS, KW_PARAM_CHORD, u)) return 1;
    for (;;) {
        U_defcur(&C, n, 3, n + 4);
        knots->m = n + 4;
        if (closed) {
            if (N_fitkah(u, n, m, 3, 2, 2, knots) ||
                N_fitgcu(Pv, n, KW_DATA_POINTS, nullptr, 2, u, knots, m, 3, &C, local))
                return 1;
        } else if (N_fitkah(u, n, m, 3, 0, 0, knots) ||
                   N_fitghu(Pv, n, KW_DATA_POINTS, nullptr, 0, nullptr, 0, u, knots, m, 3, &C,
                            local)) {
            return 1;
        }
        bool pass = true;
        for (long i = 1; i < n && pass; ++i) {
            Point X;
            if (N_curevn(&C, u[i], KW_SIDE_RIGHT, &X)) return 1;
            pass = distance(X, P[i]) <= tol;
        }
        if (pass) {
            for (long i = 1; i < n; ++i) {
                double uf = u[i];
                Point foot;
                if (N_gprpin(&C, u[i], 0.01 * tol, 1e-6, &uf, &foot, P[i])) {
                    if (NERR.code != KW_ERR_ITERATION) return 1;
                    E_clrerr();
                }
                u[i] = uf;
            }
            break;
        }
        if (m >= n) break;  // the interpolant at the rounding level: used as it is
        const long half = (m + n + 1) / 2;
        m = m + h < half ? m + h : half;
    }
    for (long i = 0; i <= n; ++i) {
        Point D[2];
        if (N_curder(&C, u[i], KW_SIDE_RIGHT, 1, D)) return 1;
        E[i] = D[0];
        T[i] = D[1];
    }
    return 0;
}

}  // namespace

extern "C" {

short N_fitcba(Point *Q, long n, Point *T, short option, long k, double tol, Curve *out,
               AllocationStack *stack) {
    using namespace knotwork::detail;
    if (n < 1 || k < 1) return fail(KW_ERR_ARGUMENT, kName);
    if (option < 1 || option > 3) return fail(KW_ERR_OPTION, kName);
    if ((option == 1 && !T) || (option == 2 && n < 2) || !(tol >= 0.0))
        return fail(KW_ERR_ARGUMENT, kName);
    LocalStack local;
    Point *E = S_getp1d(n, local);
    Point *P = E ? S_getp1d(n, local) : nullptr;
    if (!P) return 1;
    const bool flat = flat_copy(Q, n, P);
    const bool closed = closed_points(P, n);
    if (closed && n < 2) return fail(KW_ERR_ARGUMENT, kName);
    // An empty result is prepared for every window adding 12 and compacted
    // at the end; a pre-allocated one needs 8n and keeps the room it has.
    const bool empty = U_iscurn(out) != 0;
    long room = 12 * n;
    if (!empty) room = out->pol->n < out->knt->m - 3 ? out->pol->n : out->knt->m - 3;
    if (empty ? U_curchk(out, 12 * n, 2, 12 * n + 3, kName, stack)
              : U_curchk(out, 8 * n, 2, 8 * n + 3, kName, stack))
        return 1;
    for (long i = 0; i <= n; ++i) E[i] = P[i];
    SettingGuard<long> limit(ITLIM);
    ITLIM = 10;
    const Point *Tv = T;
    if (option == 2) {
        Point *D = S_getp1d(n + 3, local);
        Point *Tw = D ? S_getp1d(n, local) : nullptr;
        if (!Tw) return 1;
        chord_vectors(P, n, closed, D);
        five_point_tangents(D, n, 0.5, false, Tw);
        Tv = Tw;
    } else if (option == 3) {
        Point *Tw = S_getp1d(n, local);
        if (!Tw || prefit(P, n, closed, tol, E, Tw, local)) return 1;
        Tv = Tw;
    }
    ControlPoint *C = out->pol->Pw;
    long N = 0, s = 0;
    bool first = closed;
    while (s < n) {
        long e = first ? n / 2 : (s + k < n ? s + k : n);
        long lo = s, hi = e, c = 0;
        while (e != lo) {
            ControlPoint B[KW_BIARC_MAX_LAST + 1];
            long last = 0;
            short pass = 0;
            if (N_fitbia(B, &last, E[s], Tv[s], E[e], Tv[e]) ||
                N_appber(B, last, P + s, e - s, tol, &pass))
                return 1;
            if (pass) {
                if (N + last > room) return fail(KW_ERR_STORAGE, kName);
                for (long i = 0; i <= last; ++i) C[N + i] = B[i];
                lo = e;
                c = last;
            } else {
                hi = e;
            }
            e = (lo + hi) / 2;
        }
        N += c;
        s = lo;
        first = false;
    }
    if (arc_end_knots(out, N, KW_PARAM_CHORD, local)) return 1;
    if (flat) U_cur3t2(out);
    return empty ? U_curcmp(out, stack) : 0;
}

}  // extern "C"
