// Rebuild of a four-sided region of a surface, bounded by four curves lying
// on it, as an untrimmed surface over the unit square: each boundary's model
// parameter is matched to its domain curve's parameter by a one-dimensional
// search, the interior follows a Coons blend of the domain curves, and two
// boundary-constrained least-squares fits give the result. Optional scalar
// maps take the new parameters back to those of the surface.
//
// The search hands its context to L_fun1 (the function the minimiser
// reduces) and L_fun2 through the module state below, so the routines are
// not re-entrant and must not run in two threads at once.

#include <algorithm>
#include <cmath>

#include "basis/basis_inline.h"
#include "construct/four_curve_region.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"

namespace {

using knotwork::detail::distance;
using knotwork::detail::fail;
using knotwork::detail::function_value;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_APPSBS";
constexpr double kSearchStep = 0.02;
// Steps of a walk from a sample to an end of [0, 1]: 1 / kSearchStep, and one
// more against rounding of the position.
constexpr long kWalkSteps = 51;
constexpr double kMinimiserTolerance = 6e-8;
constexpr double kCosineTolerance = 1e-5;
// The domain-curve inversion stops within this share of the diagonal of the
// surface's parameter rectangle.
constexpr double kDomainDistanceShare = 1e-7;
// Largest map grid index kept whole; above it every second node is kept.
constexpr long kLargestMapIndex = 70;

// Module state of the rebuild, read by L_fun1 and L_fun2: the surface's
// parameter range, the surface, the domain curve searched, the model point
// matched and the domain corners (u, v of c00, c01, c10, c11).
double us = 0.0, ue = 0.0, vs = 0.0, ve = 0.0;
Surface *Gsur = nullptr;
Curve *Gcur = nullptr;
Point Gpnt = {0.0, 0.0, 0.0};
double corners[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

// The first evaluation failure L_fun1 met since the search last cleared it.
// L_fun1 itself still answers -1, which the walks and the minimiser would
// take as a very good value: the search reads this record after each use.
struct EvaluationFault {
    bool failed;
    long code;
    const char *name;
};
EvaluationFault fault = {false, 0, nullptr};

void clear_fault() { fault = EvaluationFault{false, 0, nullptr}; }

double record_fault() {
    if (!fault.failed) fault = EvaluationFault{true, NERR.code, NERR.name};
    return -1.0;
}

short report_fault() { return fail(fault.code, fault.name); }

double clamp(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

bool usable(const Curve *c) {
    return c && c->pol && c->knt && c->p >= 0 && c->knt->U[0] < c->knt->U[c->knt->m];
}

bool usable_pair(Curve *const *pair) { return pair && usable(pair[0]) && usable(pair[1]); }

// A copy on the stack, re-ranged to [0, 1] and read as non-rational.
short working_copy(Curve *source, Curve *copy, AllocationStack *stack) {
    U_inicur(copy);
    if (U_curcop(source, copy, stack) != 0) return 1;
    if (copy->knt->U[0] != 0.0 || copy->knt->U[copy->knt->m] != 1.0) N_curkts(copy, 0.0, 1.0);
    U_currnr(copy);
    return 0;
}

short curve_point(Curve *c, double t, Point *P) { return N_curevn(c, t, KW_SIDE_RIGHT, P); }

short surface_point(Surface *s, double u, double v, Point *P) {
    return N_surevn(s, u, v, KW_SIDE_RIGHT, KW_SIDE_RIGHT, P);
}

// The domain parameter r[i] of the model samples at(i) (i = 0..N, at the
// model parameters s[i]) on the domain curve, then the degree-2 function f
// interpolating r at s. Each inner sample is bracketed by walks of
// kSearchStep from s[i] and refined by the minimiser.
template <class Sample>
short reparametrise(Curve *domain, const double *s, long N, Sample at, double *r,
                    CurveFunction *f, AllocationStack *stack) {
    Gcur = domain;
    r[0] = 0.0;
    r[N] = 1.0;
    for (long i = 1; i < N; ++i) {
        Gpnt = at(i);
        clear_fault();
        const double f0 = L_fun1(s[i]);
        if (fault.failed) return report_fault();
        double lo = s[i], flo = f0;
        for (long k = 0; k < kWalkSteps && flo <= f0 && lo > 0.0; ++k) {
            lo = std::max(lo - kSearchStep, 0.0);
            flo = L_fun1(lo);
        }
        double hi = s[i], fhi = f0;
        for (long k = 0; k < kWalkSteps && fhi <= f0 && hi < 1.0; ++k) {
            hi = std::min(hi + kSearchStep, 1.0);
            fhi = L_fun1(hi);
        }
        if (fault.failed) return report_fault();
        if (!(flo > f0) || !(fhi > f0)) return fail(KW_ERR_NUMERIC, kName);
        double fmin = 0.0;
        M_minfun(lo, s[i], hi, f0, L_fun1, kMinimiserTolerance, MTOL, &r[i], &fmin);
        if (fault.failed) return report_fault();
    }
    return N_fitgfu(r, N, 2, const_cast<double *>(s), f, stack);
}

// The functions f[0], f[1] of a boundary pair with domain curves D[0], D[1]
// and model samples at(k, i) of curve k at s[i]: the curve with the longer
// sample polygon first; when either polygon is at most MTOL long (a boundary
// collapsed to a point) the other boundary gets a copy of the first's.
template <class Sample>
short reparametrise_pair(Curve **D, const double *s, long N, Sample at, CurveFunction *f,
                         double *r, AllocationStack *stack) {
    double L[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k)
        for (long i = 1; i <= N; ++i) L[k] += distance(at(k, i - 1), at(k, i));
    const int first = L[0] > L[1] ? 0 : 1;
    const int second = 1 - first;
    if (reparametrise(D[first], s, N, [&](long i) { return at(first, i); }, r, &f[first], stack))
        return 1;
    if (std::min(L[0], L[1]) <= MTOL) return U_cfncop(&f[first], &f[second], stack);
    return reparametrise(D[second], s, N, [&](long i) { return at(second, i); }, r, &f[second],
                         stack);
}

// The Greville abscissae g_0..g_n of a pair's common knots and their
// midpoints, interleaved: S[0..2n]. Null after error 15.
double *refined_parameters(Curve *c, AllocationStack *stack, long &last) {
    const long n = c->pol->n;
    double *g = S_getr1d(n, stack);
    double *S = g ? S_getr1d(2 * n, stack) : nullptr;
    if (!S) return nullptr;
    N_kntand(c->knt, c->p, g);
    for (long k = 0; k < n; ++k) {
        S[2 * k] = g[k];
        S[2 * k + 1] = 0.5 * (g[k] + g[k + 1]);
    }
    S[2 * n] = g[n];
    last = 2 * n;
    return S;
}

// The map grid M[0..lu][0..lv] at the parameters Su, Sv, thinned to every
// second row (column) when its highest index exceeds kLargestMapIndex, and
// interpolated by a degree-(2, 2) function into map.
short fit_map(double **M, long lu, long lv, const double *Su, const double *Sv,
              SurfaceFunction *map, AllocationStack *local, AllocationStack *stack) {
    const long su = lu > kLargestMapIndex ? 2 : 1;
    const long sv = lv > kLargestMapIndex ? 2 : 1;
    const long nu = lu / su, nv = lv / sv;
    double **T = S_getr2d(nu, nv, local);
    double *Tu = T ? S_getr1d(nu, local) : nullptr;
    double *Tv = Tu ? S_getr1d(nv, local) : nullptr;
    if (!Tv) return 1;
    for (long i = 0; i <= nu; ++i) Tu[i] = Su[i * su];
    for (long j = 0; j <= nv; ++j) Tv[j] = Sv[j * sv];
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j) T[i][j] = M[i * su][j * sv];
    return N_fitsfi(T, nu, nv, 2, 2, Tu, Tv, map, stack);
}

}  // namespace

namespace knotwork::detail {

long region_sample_intervals(short p, long c) {
    const long k = c < 10 ? 8 : c < 20 ? 17 : 28;
    return std::max<long>(p + 4, k);
}

}  // namespace knotwork::detail

extern "C" {

double L_fun1(double t) {
    // Before any rebuild there is no curve or surface to read.
    if (!Gcur || !Gsur) {
        E_seterr(KW_ERR_ARGUMENT, kName);
        return record_fault();
    }
    Point D;
    if (curve_point(Gcur, t, &D) != 0) return record_fault();
    Point P;
    if (surface_point(Gsur, clamp(D.x, us, ue), clamp(D.y, vs, ve), &P) != 0)
        return record_fault();
    return distance(P, Gpnt);
}

short L_fun2(Curve **uDomain, Curve **vDomain, CurveFunction **uFunctions,
             CurveFunction **vFunctions, double s, double t, Point *out) {
    double a[2], b[2];
    Point Pu[2], Pv[2];
    for (int k = 0; k < 2; ++k) {
        // The reparametrisations are read without a scratch stack: the blend
        // runs once per grid node and allocates nothing.
        if (function_value(uFunctions[k], s, KW_SIDE_RIGHT, &a[k])) return 1;
        if (function_value(vFunctions[k], t, KW_SIDE_RIGHT, &b[k])) return 1;
        // An interpolant of values in the curve's range may overshoot it by
        // rounding; the curve is read at the nearest parameter it has.
        const KnotVector *ku = uDomain[k]->knt;
        const KnotVector *kv = vDomain[k]->knt;
        if (curve_point(uDomain[k], clamp(a[k], ku->U[0], ku->U[ku->m]), &Pu[k])) return 1;
        if (curve_point(vDomain[k], clamp(b[k], kv->U[0], kv->U[kv->m]), &Pv[k])) return 1;
    }
    const double x = 0.5 * (a[0] + a[1]);
    const double y = 0.5 * (b[0] + b[1]);
    // corners: c00, c01, c10, c11 as (u, v) pairs.
    auto blend = [&](double pv0, double pv1, double pu0, double pu1, int c) {
        return (1 - x) * pv0 + x * pv1 + (1 - y) * pu0 + y * pu1 -
               (1 - x) * (1 - y) * corners[c] - x * (1 - y) * corners[4 + c] -
               (1 - x) * y * corners[2 + c] - x * y * corners[6 + c];
    };
    const double u = blend(Pv[0].x, Pv[1].x, Pu[0].x, Pu[1].x, 0);
    const double v = blend(Pv[0].y, Pv[1].y, Pu[0].y, Pu[1].y, 1);
    *out = Point{clamp(u, us, ue), clamp(v, vs, ve), 0.0};
    return 0;
}

short N_appsbs(Curve **uCurves, Curve **vCurves, Curve **uDomain, Curve **vDomain,
               Surface *surface, Surface *out, SurfaceFunction *uMap, SurfaceFunction *vMap,
               AllocationStack *stack) {
    LocalStack local;
    if ((uMap == nullptr) != (vMap == nullptr)) return fail(KW_ERR_ARGUMENT, kName);
    if (!usable_pair(uCurves) || !usable_pair(vCurves) || !usable_pair(uDomain) ||
        !usable_pair(vDomain) || !surface || !surface->net || !surface->uknt ||
        !surface->vknt || !out || !stack)
        return fail(KW_ERR_ARGUMENT, kName);
    const double u0 = surface->uknt->U[0], u1 = surface->uknt->U[surface->uknt->m];
    const double v0 = surface->vknt->U[0], v1 = surface->vknt->U[surface->vknt->m];
    if (!(u0 < u1) || !(v0 < v1)) return fail(KW_ERR_ARGUMENT, kName);
    us = u0;
    ue = u1;
    vs = v0;
    ve = v1;

    // Working copies: model curves B_u0, B_u1, B_v0, B_v1 and their domain
    // curves, the domain curves with z = 0 so that inversions on them
    // measure in the parameter plane.
    Curve Bu[2], Bv[2], Du[2], Dv[2];
    for (int k = 0; k < 2; ++k) {
        if (working_copy(uCurves[k], &Bu[k], local) || working_copy(vCurves[k], &Bv[k], local) ||
            working_copy(uDomain[k], &Du[k], local) || working_copy(vDomain[k], &Dv[k], local))
            return 1;
        U_cur2t3(&Du[k]);
        U_cur2t3(&Dv[k]);
    }
    Curve *uPair[2] = {&Bu[0], &Bu[1]};
    Curve *vPair[2] = {&Bv[0], &Bv[1]};
    Curve *uDom[2] = {&Du[0], &Du[1]};
    Curve *vDom[2] = {&Dv[0], &Dv[1]};

    Gsur = surface;
    short pu = std::max(Bu[0].p, Bu[1].p);
    short pv = std::max(Bv[0].p, Bv[1].p);
    if (pu == 1) {
        if (N_toocde(&Bu[0], 1, &Bu[0], local, local)) return 1;
        pu = 2;
    }
    if (pv == 1) {
        if (N_toocde(&Bv[0], 1, &Bv[0], local, local)) return 1;
        pv = 2;
    }
    const long cu = std::max(Bu[0].pol->n, Bu[1].pol->n);
    const long cv = std::max(Bv[0].pol->n, Bv[1].pol->n);
    const long Nu = knotwork::detail::region_sample_intervals(pu, cu);
    const long Nv = knotwork::detail::region_sample_intervals(pv, cv);

    double *s = S_getr1d(Nu, local);
    double *t = s ? S_getr1d(Nv, local) : nullptr;
    double *r = t ? S_getr1d(std::max(Nu, Nv), local) : nullptr;
    Point **G = r ? S_getp2d(Nu, Nv, local) : nullptr;
    if (!G) return 1;
    for (long i = 0; i <= Nu; ++i) s[i] = static_cast<double>(i) / static_cast<double>(Nu);
    for (long j = 0; j <= Nv; ++j) t[j] = static_cast<double>(j) / static_cast<double>(Nv);

    CurveFunction fu[2], fv[2];
    for (int k = 0; k < 2; ++k) {
        U_inicfn(&fu[k]);
        U_inicfn(&fv[k]);
    }
    CurveFunction *uFun[2] = {&fu[0], &fu[1]};
    CurveFunction *vFun[2] = {&fv[0], &fv[1]};

    // The u pair: columns 0 and Nv of the grid, searched on the u domain
    // curves at s.
    for (long i = 0; i <= Nu; ++i)
        if (curve_point(&Bu[0], s[i], &G[i][0]) || curve_point(&Bu[1], s[i], &G[i][Nv])) return 1;
    auto u_sample = [&](int k, long i) { return G[i][k == 0 ? 0 : Nv]; };
    if (reparametrise_pair(uDom, s, Nu, u_sample, fu, r, local)) return 1;

    // The v pair: rows 0 and Nu (their corners replace those of the u pair).
    for (long j = 0; j <= Nv; ++j)
        if (curve_point(&Bv[0], t[j], &G[0][j]) || curve_point(&Bv[1], t[j], &G[Nu][j])) return 1;
    auto v_sample = [&](int k, long j) { return G[k == 0 ? 0 : Nu][j]; };
    if (reparametrise_pair(vDom, t, Nv, v_sample, fv, r, local)) return 1;

    // Domain corners: c00, c01, c10, c11, each the mean of the two domain
    // curves meeting there, clamped to the parameter rectangle.
    struct CornerEnds {
        Curve *a;
        double ta;
        Curve *b;
        double tb;
    };
    const CornerEnds ends[4] = {{&Du[0], 0.0, &Dv[0], 0.0},
                                {&Du[1], 0.0, &Dv[0], 1.0},
                                {&Du[0], 1.0, &Dv[1], 0.0},
                                {&Du[1], 1.0, &Dv[1], 1.0}};
    for (int c = 0; c < 4; ++c) {
        Point A, B;
        if (curve_point(ends[c].a, ends[c].ta, &A) || curve_point(ends[c].b, ends[c].tb, &B))
            return 1;
        corners[2 * c] = clamp(0.5 * (A.x + B.x), us, ue);
        corners[2 * c + 1] = clamp(0.5 * (A.y + B.y), vs, ve);
    }

    // Interior samples: the surface at the blended domain points.
    for (long i = 1; i < Nu; ++i)
        for (long j = 1; j < Nv; ++j) {
            Point D;
            if (L_fun2(uDom, vDom, uFun, vFun, s[i], t[j], &D) ||
                surface_point(surface, D.x, D.y, &G[i][j]))
                return 1;
        }

    // First fit, least squares inside the boundary curves.
    const long ku = std::min(cu, Nu - 2);
    const long kv = std::min(cv, Nv - 2);
    if (N_toocco(uPair, 1, local) || N_toocco(vPair, 1, local)) return 1;
    Surface Sa;
    U_inisur(&Sa);
    if (N_fitsab(G, Nu, Nv, s, t, uPair, vPair, 1, ku, kv, &Sa, local)) return 1;


    // Second grid at the Greville abscissae and their midpoints: interior
    // nodes moved onto the surface, boundary nodes kept on the first fit,
    // with the surface parameters of every node for the maps.
    long lu = 0, lv = 0;
    double *Su = refined_parameters(&Bu[0], local, lu);
    double *Sv = Su ? refined_parameters(&Bv[0], local, lv) : nullptr;
    Point **H = Sv ? S_getp2d(lu, lv, local) : nullptr;
    double **U = H ? S_getr2d(lu, lv, local) : nullptr;
    double **V = U ? S_getr2d(lu, lv, local) : nullptr;
    if (!V) return 1;
    const struct {
        long i, j;
        Curve *c;
        double t;
        int corner;
    } fixed[4] = {{0, 0, &Bu[0], 0.0, 0},
                  {lu, 0, &Bu[0], 1.0, 2},
                  {0, lv, &Bv[0], 1.0, 1},
                  {lu, lv, &Bv[1], 1.0, 3}};
    for (const auto &f : fixed) {
        if (curve_point(f.c, f.t, &H[f.i][f.j])) return 1;
        U[f.i][f.j] = corners[2 * f.corner];
        V[f.i][f.j] = corners[2 * f.corner + 1];
    }
    const double diagonal = std::hypot(ue - us, ve - vs);
    for (long i = 0; i <= lu; ++i)
        for (long j = 0; j <= lv; ++j) {
            const bool on_s_side = i == 0 || i == lu;
            const bool on_t_side = j == 0 || j == lv;
            if (on_s_side && on_t_side) continue;
            Point P, D, X;
            double uu = 0.0, vv = 0.0;
            if (surface_point(&Sa, Su[i], Sv[j], &P) ||
                L_fun2(uDom, vDom, uFun, vFun, Su[i], Sv[j], &D) ||
                N_gprsin(surface, D.x, D.y, MTOL, kCosineTolerance, &uu, &vv, &X, P))
                return 1;
            if (!on_s_side && !on_t_side) {
                H[i][j] = X;
            } else {
                H[i][j] = P;
                // The boundary's domain curve and its parameter at the node.
                Curve *dc = on_s_side ? (i == 0 ? &Dv[0] : &Dv[1]) : (j == 0 ? &Du[0] : &Du[1]);
                CurveFunction *fc = on_s_side ? (i == 0 ? &fv[0] : &fv[1])
                                              : (j == 0 ? &fu[0] : &fu[1]);
                double start = 0.0, w = 0.0;
                Point Q;
                if (N_cfnevn(fc, on_s_side ? Sv[j] : Su[i], KW_SIDE_RIGHT, &start) ||
                    N_gprpin(dc, clamp(start, 0.0, 1.0), kDomainDistanceShare * diagonal,
                             kCosineTolerance, &w, &Q, Point{uu, vv, 0.0}))
                    return 1;
                uu = Q.x;
                vv = Q.y;
            }
            U[i][j] = clamp(uu, us, ue);
            V[i][j] = clamp(vv, vs, ve);
        }

    if (N_fitsab(H, lu, lv, Su, Sv, uPair, vPair, 2, 0, 0, out, stack)) return 1;
    if (!uMap) return 0;
    if (fit_map(U, lu, lv, Su, Sv, uMap, local, stack)) return 1;
    return fit_map(V, lu, lv, Su, Sv, vMap, local, stack);
}

}  // extern "C"
