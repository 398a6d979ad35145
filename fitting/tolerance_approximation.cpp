// Curve approximation within a tolerance: interpolate at a start degree,
// remove every knot the data's error bounds allow, then raise the degree
// one step at a time, refit on the raised knots and measure the true
// distances by point inversion; a refit that misses the tolerance restarts
// from the data at the next start degree. The open and closed variant and
// the variant with held ends and end tangents share one driver.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/internal.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

// The point-inversion tolerances of the check: distance = top times a size
// of the data, cosine = toc.
constexpr double kTopPlain = 1e-4;
constexpr double kTocPlain = 1e-6;
constexpr double kTopHeld = 0.01;
constexpr double kTocHeld = 0.001;

// What sets a call apart: the end derivatives of the interpolations (null
// for none), the weighted refit's weights and derivative constraints (null
// weights: plain least squares with the ends kept), and the end protection
// of the removal (an EndSelector, held < 0: none). An end whose derivative
// is imposed keeps its first interior knot in every removal: removing it
// recomputes the control point next to the end and with it the derivative.
struct Variant {
    const char *name;
    Point *D0;
    Point *Dn;
    double *w;
    Point *D;
    double *wd;
    long *I;
    long s;
    short held;
};

// Interpolation at degree d by the end case of the variant.
short interpolate(Point *Q, long n, short d, const Variant &v, double *u, Curve *C,
                  AllocationStack *stack) {
    KnotVector *K = C->knt;
    if (v.D0 && v.Dn) {
        U_defcur(C, n + 2, d, n + d + 3);
        N_fitknd(u, n, d, K);
        return N_fitcdu(Q, n, 1, u, K, d, v.D0, v.Dn, C, stack);
    }
    if (v.D0 || v.Dn) {
        const short side = v.D0 ? KW_END_START : KW_END_END;
        U_defcur(C, n + 1, d, n + d + 2);
        if (N_fitknt(u, n, d, side, K)) return 1;
        return N_fitctu(Q, n, 1, u, K, d, v.D0 ? v.D0 : v.Dn, side, C, stack);
    }
    U_defcur(C, n, d, n + d + 1);
    N_fitkni(u, n, d, K);
    return N_fitciu(Q, n, 1, u, K, d, C, stack);
}

// The control-point index of degree i + 1 on the raised knots.
long raised_count(Curve *C, short raise) {
    if (raise == 1) return C->pol->n + 1;
    long spans = 0;
    N_kntnsp(C->knt, C->p, &spans);
    return C->pol->n + spans;
}

// Raises the knot vector of the curve (degree i) for degree i + 1 in place,
// from the top down: option 1 raises the end multiplicities only, any other
// option every distinct value. Gives the new highest knot index.
long raise_knots(Curve *C, short raise) {
    double *U = C->knt->U;
    const long i = C->p;
    const long nc = C->pol->n;
    const long mc = C->knt->m;
    if (raise == 1) {
        const double a = U[0];
        const double b = U[mc];
        for (long k = nc; k >= i + 1; --k) U[k + 1] = U[k];
        for (long k = 0; k <= i + 1; ++k) U[k] = a;
        const long m = nc + i + 3;
        for (long k = nc + 2; k <= m; ++k) U[k] = b;
        return m;
    }
    long distinct = 1;
    for (long k = 1; k <= mc; ++k)
        if (U[k] != U[k - 1]) ++distinct;
    const long m = mc + distinct;
    long w = m;
    for (long k = mc; k >= 0; --k) {
        const bool run_end = k == mc || U[k] != U[k + 1];
        U[w--] = U[k];
        if (run_end) U[w--] = U[k];
    }
    return m;
}

// The weighted refit holds an imposed end derivative only to the accuracy
// of its constrained solve, which loses digits where the normal matrix is
// nearly singular next to the end (about 1e-9 of the data's length at
// degree 5 to 7). At a clamped end the derivative is p / (U[p + 1] - U[1])
// times P1 - P0, so the neighbour is placed from the held derivative
// itself; the move is that small miss, and the true distances measured
// next are those of the placed curve. A curve of three control points or
// fewer keeps its solve.
void place_end_neighbours(Curve *C, const Variant &v) {
    const long n = C->pol->n;
    if (n < 3) return;
    const short p = C->p;
    const double *U = C->knt->U;
    const long m = C->knt->m;
    ControlPoint *P = C->pol->Pw;
    auto place = [](const ControlPoint &end, const Point &D, double h, ControlPoint *next) {
        next->wx = end.wx + h * D.x;
        next->wy = end.wy + h * D.y;
        next->wz = end.wz + h * D.z;
    };
    if (v.D0 && U[0] == U[p] && U[1] < U[p + 1]) place(P[0], *v.D0, (U[p + 1] - U[1]) / p, &P[1]);
    if (v.Dn && U[m] == U[m - p] && U[m - p - 1] < U[m - 1])
        place(P[n], *v.Dn, -(U[m - 1] - U[m - p - 1]) / p, &P[n - 1]);
}

// One start degree d: 0 reached d_max with a curve, 1 a hard failure, 2
// abandoned (go on with d + 1).
short attempt(Point *Q, long n, short d, short dmax, double tol, short raise, const Variant &v,
              double dtol, double ctol, const double *u0, double *u, double *e, Curve *C,
              AllocationStack *stack) {
    for (long j = 0; j <= n; ++j) {
        u[j] = u0[j];
        e[j] = 0.0;
    }
    if (interpolate(Q, n, d, v, u, C, stack)) return 1;
    for (short i = d;; ++i) {
        const short st = v.held >= 0 ? N_fitcrd(C, u, e, n, tol, v.held, 1)
                                     : N_fitcra(C, u, e, n, tol);
        if (st) return 1;
        if (i == dmax) return 0;
        const long np = raised_count(C, raise);
        if (np > n) return 2;
        const long m = raise_knots(C, raise);
        U_defcur(C, np, static_cast<short>(i + 1), m);
        const short fit = v.w ? N_fitcwu(Q, v.w, n, v.D, v.wd, v.I, v.s, 1, u, C->knt, np,
                                         static_cast<short>(i + 1), C, stack)
                              : N_fitcau(Q, n, 1, u, C->knt, np, static_cast<short>(i + 1), C,
                                         stack);
        if (fit) return NERR.code == KW_ERR_MEMORY ? 1 : 2;
        place_end_neighbours(C, v);
        // The true distances; parameters must stay in order for the
        // removals and refits that follow.
        for (long j = 1; j < n; ++j) {
            double uj = u[j];
            Point P;
            if (N_gprpin(C, u[j], dtol, ctol, &uj, &P, Q[j]))
                return NERR.code == KW_ERR_MEMORY ? 1 : 2;
            if (uj < u[j - 1]) return 2;
            u[j] = uj;
            G_dispop(Q[j], P, &e[j]);
            if (e[j] > tol) return 2;
        }
    }
}

short drive(Point *Q, long n, short ds, short dmax, double tol, short raise, const Variant &v,
            double dtol, double ctol, Curve *C, AllocationStack *stack, AllocationStack *own) {
    double *u0 = S_getr1d(n, own);
    double *u = u0 ? S_getr1d(n, own) : nullptr;
    double *e = u ? S_getr1d(n, own) : nullptr;
    if (!e) return 1;
    if (N_fitcpa(Q, n, 1, 2, u0)) return 1;
    for (short d = ds; d <= dmax; ++d) {
        const short st = attempt(Q, n, d, dmax, tol, raise, v, dtol, ctol, u0, u, e, C, stack);
        if (st == 0) return 0;
        if (st == 1) return 1;
    }
    return 0;  // not reached: the start degree d_max always ends with a curve
}

// The seam derivative of closed data: an auxiliary fit of degree dmax of
// the data rotated to put the seam in the middle.
short seam_derivative(Point *Q, long n, short dmax, double tol, Point *D, AllocationStack *own) {
    Point *R = S_getp1d(n, own);
    double *ur = R ? S_getr1d(n, own) : nullptr;
    double *er = ur ? S_getr1d(n, own) : nullptr;
    double *Ur = er ? S_getr1d(n + dmax + 1, own) : nullptr;
    if (!Ur) return 1;
    const long h = n / 2;
    for (long i = 0; i <= n; ++i) {
        long k = (h + i) % n;
        if (k == 0) k = n;
        R[i] = Q[k];
        er[i] = 0.0;
    }
    const long t = (n + 1) / 2;
    if (N_fitcpa(R, n, 1, 2, ur)) return 1;
    KnotVector K;
    U_makknt(&K, Ur, n + dmax + 1);
    N_fitkni(ur, n, dmax, &K);
    Curve aux;
    U_inicur(&aux);
    if (N_fitciu(R, n, 1, ur, &K, dmax, &aux, own)) return 1;
    if (N_fitcra(&aux, ur, er, n, tol)) return 1;
    if (N_fitcau(R, n, 1, ur, aux.knt, aux.pol->n, dmax, &aux, own)) return 1;
    Point d[2];
    if (N_curder(&aux, ur[t], KW_SIDE_RIGHT, 1, d)) return 1;
    *D = d[1];
    return 0;
}

// How a host reads the direction of a derivative a against a given tangent
// b: the cosine a.b / sqrt(|a|^2 |b|^2) or a.b / (|a| |b|) in plain double
// arithmetic. The lower of the two readings.
double direction_cosine(const Point &a, const Point &b) {
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const double aa = a.x * a.x + a.y * a.y + a.z * a.z;
    const double bb = b.x * b.x + b.y * b.y + b.z * b.z;
    return std::min(dot / std::sqrt(aa * bb), dot / (std::sqrt(aa) * std::sqrt(bb)));
}

long double distance_squared(const Point &a, const Point &b) {
    const long double dx = static_cast<long double>(a.x) - b.x;
    const long double dy = static_cast<long double>(a.y) - b.y;
    const long double dz = static_cast<long double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The control point next to an end with a tangent carries the end
// derivative. The fit places it to rounding, but its coordinates sit on the
// grid of the curve's size, so the evaluated derivative's direction is off
// by a few units in the last place, and the plain double cosine against the
// tangent can read two or three units below 1 (about 1e-6 degrees). Among
// the positions up to four units in the last place away in each coordinate,
// keep the one whose evaluated derivative reads closest to the given
// direction in that cosine, then closest to the held derivative; the curve
// moves by rounding only. A position that already reads parallel stays.
void settle_end_neighbour(Curve *C, bool at_start, const Point &tangent, const Point &held) {
    const long n = C->pol->n;
    const long k = at_start ? 1 : n - 1;
    const double u = at_start ? C->knt->U[0] : C->knt->U[C->knt->m];
    const short side = at_start ? KW_SIDE_RIGHT : KW_SIDE_LEFT;
    ControlPoint &P = C->pol->Pw[k];
    const ControlPoint start = P;
    auto score = [&](double *cosine, long double *miss) {
        Point D[2];
        if (N_curder(C, u, side, 1, D)) return false;
        *cosine = direction_cosine(D[1], tangent);
        *miss = distance_squared(D[1], held);
        return true;
    };
    double best_cos = 0.0;
    long double best_miss = 0.0L;
    if (!score(&best_cos, &best_miss)) return;
    ControlPoint best = start;
    auto step = [](double x, int ulps) {
        for (; ulps > 0; --ulps) x = std::nextafter(x, HUGE_VAL);
        for (; ulps < 0; ++ulps) x = std::nextafter(x, -HUGE_VAL);
        return x;
    };
    // Shells of growing reach, up to four units; the search stops after the
    // shell where the cosine reads 1. A zero coordinate stays zero, so flat
    // data keep a flat result.
    constexpr int kReach = 4;
    auto reach = [](double x, int r) { return x == 0.0 || x == KW_ABSENT_Z ? 0 : r; };
    for (int r = 1; r <= kReach && best_cos < 1.0; ++r) {
        const int rx = reach(start.wx, r), ry = reach(start.wy, r), rz = reach(start.wz, r);
        for (int i = -rx; i <= rx; ++i)
            for (int j = -ry; j <= ry; ++j)
                for (int l = -rz; l <= rz; ++l) {
                    if (std::abs(i) != r && std::abs(j) != r && std::abs(l) != r) continue;
                    P = start;
                    P.wx = step(start.wx, i);
                    P.wy = step(start.wy, j);
                    P.wz = step(start.wz, l);
                    double c = 0.0;
                    long double miss = 0.0L;
                    if (!score(&c, &miss)) continue;
                    if (c > best_cos || (c == best_cos && miss < best_miss)) {
                        best_cos = c;
                        best_miss = miss;
                        best = P;
                    }
                }
    }
    P = best;
}

}  // namespace

extern "C" {

short N_fitcae(Point *points, long n, short closed, short ds, short dmax, double tol, short raise,
               Curve *curve, AllocationStack *stack) {
    static const char *const name = "N_FITCAE";
    if (n < dmax || dmax < ds) return fail(KW_ERR_ARGUMENT, name);
    double size = 0.0;
    G_po1ext(points, n, &size);
    const bool was_empty = U_iscurn(curve) != 0;
    const bool is_closed = closed == 1 && U_isp1dc(points, n, 1, MTOL) != 0;
    if (is_closed && ds == 1) return fail(KW_ERR_ARGUMENT, name);
    if (U_curchk(curve, n + 2, dmax, n + dmax + 3, name, stack)) return 1;
    LocalStack own;
    Variant v{name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1};
    // Closed data hold one derivative at both ends: both knots next to the
    // seam stay.
    Point D[2];
    double wd[2] = {-1.0, -1.0};
    long I[2] = {0, n};
    if (is_closed) {
        Point seam;
        if (seam_derivative(points, n, dmax, tol, &seam, own)) return 1;
        double *w = S_getr1d(n, own);
        if (!w) return 1;
        for (long j = 0; j <= n; ++j) w[j] = 1.0;
        w[0] = w[n] = -1.0;
        D[0] = D[1] = seam;
        v.D0 = &D[0];
        v.Dn = &D[1];
        v.w = w;
        v.D = D;
        v.wd = wd;
        v.I = I;
        v.s = 1;
        v.held = KW_END_BOTH;
    }
    if (drive(points, n, ds, dmax, tol, raise, v, kTopPlain * size, kTocPlain, curve, stack, own))
        return 1;
    if (was_empty && U_curcmp(curve, stack)) return 1;
    return 0;
}

short N_fitcet(Point *points, long n, short held, Point *T0, Point *T1, short flag, short ds,
               short dmax, double tol, short raise, Curve *curve, AllocationStack *stack) {
    static const char *const name = "N_FITCET";
    if (n < dmax || dmax < ds) return fail(KW_ERR_ARGUMENT, name);
    double length = 0.0;
    G_dispol(points, n, &length);
    // Copies of the tangents; flag 0 gives them the polygon's length.
    Point D[2];
    long I[2] = {0, n};
    double wd[2] = {-1.0, -1.0};
    long s = -1;
    Point *D0 = nullptr;
    Point *Dn = nullptr;
    const Point *given[2] = {T0, T1};
    for (int k = 0; k < 2; ++k) {
        if (!given[k]) continue;
        Point c = *given[k];
        if (flag == 0) {
            if (G_vecnip(&c)) return 1;
            G_vecsca(c, length, &c);
        }
        ++s;
        D[s] = c;
        I[s] = k == 0 ? 0 : n;
        (k == 0 ? D0 : Dn) = &D[s];
    }
    if (U_curchk(curve, n + 2, dmax, n + dmax + 3, name, stack)) return 1;
    LocalStack own;
    double *w = S_getr1d(n, own);
    if (!w) return 1;
    for (long j = 0; j <= n; ++j) w[j] = 1.0;
    if (held == 1 || held == 3) w[0] = -1.0;
    if (held == 2 || held == 3) w[n] = -1.0;
    // Held ends are protected up to degree 2; an end with a tangent always.
    bool keep_start = D0 != nullptr, keep_end = Dn != nullptr;
    if (dmax <= 2) {
        keep_start = keep_start || held == KW_END_START || held == KW_END_BOTH;
        keep_end = keep_end || held == KW_END_END || held == KW_END_BOTH;
    }
    short protect = -1;
    if (keep_start) protect = keep_end ? KW_END_BOTH : KW_END_START;
    else if (keep_end) protect = KW_END_END;
    Variant v{name, D0, Dn, w, D, wd, I, s, protect};
    if (drive(points, n, ds, dmax, tol, raise, v, kTopHeld * length, kTocHeld, curve, stack, own))
        return 1;
    // A neighbour shared by two tangents (three control points) stays as
    // the fit placed it.
    const long np = curve->pol->n;
    const bool shared = D0 && Dn && np < 3;
    if (D0 && np >= 2 && !shared) settle_end_neighbour(curve, true, *T0, *D0);
    if (Dn && np >= 2 && !shared) settle_end_neighbour(curve, false, *T1, *Dn);
    return U_curcmp(curve, stack);
}

}  // extern "C"
