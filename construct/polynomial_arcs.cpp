// Circles and circular arcs as non-rational polynomial B-splines of degree
// 2, 3 or 4 on [0, 1]: the size of the curve read from a built-in table of
// control-point counts by sweep angle and tolerance, the curve built by
// fitting points of the arc with its end points and end tangents held, and
// the entry point that joins the two.

#include <cmath>

#include "construct/conic_support.h"
#include "core/geom_inline.h"
#include "knotwork/construct.h"
#include "numerics/ternary_search.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::frame_point;
using knotwork::detail::frame_tangent;
using knotwork::detail::kRadPerDeg;
using knotwork::detail::LocalStack;
using knotwork::detail::times;
using knotwork::detail::weight;

// Highest control-point indices of the polynomial arc, by degree (2, 3, 4),
// sweep angle (rows: 0, 45, ..., 360 degrees) and tolerance in percent of
// the radius (columns: 1e-6, 1e-5, ..., 1). Row 0 only anchors the
// interpolation; an angle of 0 is refused.
constexpr int kAngleRows = 9;
constexpr int kToleranceColumns = 7;
constexpr double kArcSizeTable[3][kAngleRows][kToleranceColumns] = {
    {{8, 7, 6, 5, 4, 3, 2},
     {38, 30, 20, 13, 8, 5, 4},
     {68, 56, 34, 21, 13, 8, 5},
     {98, 81, 48, 29, 17, 10, 7},
     {128, 109, 62, 37, 22, 13, 9},
     {158, 135, 76, 45, 26, 15, 10},
     {188, 161, 90, 53, 31, 18, 12},
     {218, 185, 105, 61, 35, 20, 13},
     {248, 211, 120, 69, 39, 23, 15}},
    {{4, 3, 3, 3, 3, 3, 3},
     {21, 12, 8, 5, 4, 3, 3},
     {39, 22, 13, 8, 6, 4, 4},
     {56, 31, 18, 11, 7, 5, 4},
     {74, 40, 23, 14, 9, 6, 5},
     {92, 49, 29, 17, 11, 7, 5},
     {108, 59, 34, 20, 12, 8, 6},
     {124, 67, 38, 23, 14, 9, 6},
     {140, 74, 43, 26, 16, 10, 7}},
    {{4, 4, 4, 4, 4, 4, 4},
     {8, 6, 5, 4, 4, 4, 4},
     {12, 9, 7, 6, 5, 4, 4},
     {16, 12, 9, 8, 6, 5, 4},
     {20, 15, 11, 9, 7, 6, 5},
     {24, 18, 13, 10, 8, 7, 5},
     {28, 20, 15, 11, 9, 7, 6},
     {32, 23, 17, 13, 10, 8, 6},
     {36, 26, 19, 14, 11, 9, 7}}};

// A table value within this much above a whole count is read as that count:
// the bilinear interpolation may round a grid value up by a few ulps.
constexpr double kCountRounding = 1e-9;

// Largest control-point index N_appcu2 accepts: its sample counts (about
// 4.4 n) stay far inside a long.
constexpr long kMaxArcIndex = 1L << 40;

// Sets a table record empty when the scope ends, if asked to by then: the
// table built on the routine's own stack must not outlive it.
struct TableReset {
    SurfaceFunction *table;
    bool active = false;
    ~TableReset() {
        if (active) U_inisfn(table);
    }
};

// The interpolating table function of one degree's grid, built on s; the
// grid itself lives on the local stack.
short build_table(short p, SurfaceFunction *table, AllocationStack *s, AllocationStack *local) {
    double **grid = S_getr2d(kAngleRows - 1, kToleranceColumns - 1, local);
    if (!grid) return 1;
    double angles[kAngleRows];
    double tolerances[kToleranceColumns] = {1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 1.0};
    for (int i = 0; i < kAngleRows; ++i) {
        angles[i] = 45.0 * i;
        for (int j = 0; j < kToleranceColumns; ++j) grid[i][j] = kArcSizeTable[p - 2][i][j];
    }
    return N_fitsfi(grid, kAngleRows - 1, kToleranceColumns - 1, 1, 1, angles, tolerances, table,
                    s);
}

// The unbounded tangent line of the arc at P along T.
Line tangent_line(const Point &P, const Point &T) {
    Line L;
    G_makln2(&L, P, T, 0);
    return L;
}

// Replaces control point i of c by its foot on the line L, non-rational.
short foot_on_tangent(Curve *c, long i, const Line &L) {
    Point F;
    double t;
    short found = 0;
    if (G_prjpln(L, knotwork::detail::euclid(c->pol->Pw[i]), &F, &t, &found) != 0) return 1;
    c->pol->Pw[i] = weight(KW_ABSENT_W, F);
    return 0;
}

// The arc of N_appcu2 once its angles are settled: start angle a and sweep
// s in radians, unit axes, the end tangents (derivatives in the curve
// parameter on [0, 1]).
struct ArcFrame {
    double r, a, s;
    Point centre, X, Y;
    Point start, end, T0, T1;
    Point at(double t) const { return frame_point(centre, r, X, Y, a + t * s); }
};

// Degree 2, three control points: the end points and the corner where the
// two end tangents meet (none for parallel tangents: error 14).
short quadratic_corner(const ArcFrame &f, Curve *out, AllocationStack *stack, const char *name) {
    Point M;
    double t0, t1;
    short found = 0;
    if (G_intlnl(tangent_line(f.start, f.T0), tangent_line(f.end, f.T1), &M, &t0, &t1, &found) !=
        0)
        return 1;
    if (!found) return fail(KW_ERR_ARGUMENT, name);
    if (U_getcur(out, 2, 2, 5, stack) != 0) return 1;
    ControlPoint *P = out->pol->Pw;
    P[0] = weight(KW_ABSENT_W, f.start);
    P[1] = weight(KW_ABSENT_W, M);
    P[2] = weight(KW_ABSENT_W, f.end);
    double *U = out->knt->U;
    for (int i = 0; i < 3; ++i) {
        U[i] = 0.0;
        U[3 + i] = 1.0;
    }
    return 0;
}

// Degree 2, n >= 3: least squares through trunc(4.4 n) + 1 uniform samples,
// then the second and the last but one control points moved onto the end
// tangent lines.
short quadratic_fit(const ArcFrame &f, long n, Curve *out, AllocationStack *stack,
                    AllocationStack *local) {
    const long k = static_cast<long>(std::trunc(4.4 * static_cast<double>(n)));
    Point *Q = S_getp1d(k, local);
    if (!Q) return 1;
    Q[0] = f.start;
    Q[k] = f.end;
    for (long i = 1; i < k; ++i) Q[i] = f.at(static_cast<double>(i) / static_cast<double>(k));
    if (N_fitgca(Q, k, n, 2, KW_PARAM_UNIFORM, out, stack) != 0) return 1;
    if (foot_on_tangent(out, 1, tangent_line(f.start, f.T0)) != 0) return 1;
    return foot_on_tangent(out, n - 1, tangent_line(f.end, f.T1));
}

// Degrees 3 and 4, n > p: weighted least squares through 4n + 1 uniform
// samples on clamped uniform knots, the end points and end derivatives
// held exactly.
short held_end_fit(const ArcFrame &f, short p, long n, Curve *out, AllocationStack *stack,
                   AllocationStack *local) {
    const long k = 4 * n;
    KnotVector knots;
    knots.m = n + p + 1;
    knots.U = S_getr1d(knots.m, local);
    Point *Q = knots.U ? S_getp1d(k, local) : nullptr;
    double *wq = Q ? S_getr1d(k, local) : nullptr;
    double *t = wq ? S_getr1d(k, local) : nullptr;
    if (!t) return 1;
    const long spans = n - p + 1;
    for (short i = 0; i <= p; ++i) {
        knots.U[i] = 0.0;
        knots.U[knots.m - i] = 1.0;
    }
    for (long i = 1; i < spans; ++i)
        knots.U[p + i] = static_cast<double>(i) / static_cast<double>(spans);
    for (long i = 0; i <= k; ++i) {
        t[i] = static_cast<double>(i) / static_cast<double>(k);
        wq[i] = 1.0;
        Q[i] = f.at(t[i]);
    }
    t[k] = 1.0;
    Q[0] = f.start;
    Q[k] = f.end;
    wq[0] = wq[k] = -1.0;
    Point D[2] = {f.T0, f.T1};
    double wd[2] = {-1.0, -1.0};
    long I[2] = {0, k};
    return N_fitcwu(Q, wq, k, D, wd, I, 1, KW_DATA_POINTS, t, &knots, n, p, out, stack);
}

// The tolerance floor of N_appcir in percent of the radius: below it the
// deviation would be lost in the rounding of the fits and evaluations.
constexpr double kCircleToleranceFloor = 1e-9;

// Bounds of the growth of N_appcir: rounds of added pieces, and the largest
// control-point index tried.
constexpr int kCircleRounds = 40;
constexpr long kCircleMaxIndex = 1L << 20;

// Samples per knot span of the radial deviation measure, before the worst
// of each span is refined.
constexpr int kSpanSamples = 24;

// | |P - centre| - r |.
inline double radial_gap_of_point(const Point &P, const Point &centre, double r) {
    const Point D = knotwork::detail::combine(1.0, P, -1.0, centre);
    return std::fabs(std::sqrt(D.x * D.x + D.y * D.y + D.z * D.z) - r);
}

// | |C(t) - centre| - r | of a non-rational curve.
inline double radial_gap(Curve *c, double t, const Point &centre, double r, short *status) {
    Point P{0.0, 0.0, 0.0};
    if (N_curevn(c, t, KW_SIDE_RIGHT, &P)) *status = 1;
    return radial_gap_of_point(P, centre, r);
}

// The largest radial deviation of c from the circle (centre, r): every knot
// span sampled evenly, the worst sample of each span refined by a ternary
// search between its neighbours.
short largest_radial_deviation(Curve *c, const Point &centre, double r, double *worst) {
    short status = 0;
    *worst = 0.0;
    const double *U = c->knt->U;
    for (long k = c->p; k < c->knt->m - c->p; ++k) {
        const double lo = U[k], hi = U[k + 1];
        if (!(hi > lo)) continue;
        const double step = (hi - lo) / kSpanSamples;
        int best = 0;
        double value = -1.0;
        for (int i = 0; i <= kSpanSamples; ++i) {
            const double g = radial_gap(c, lo + i * step, centre, r, &status);
            if (g > value) value = g, best = i;
        }
        const double at = knotwork::detail::ternary_minimum_at(
            [&](double t) { return -radial_gap(c, t, centre, r, &status); },
            lo + std::max(best - 1, 0) * step, lo + std::min(best + 1, kSpanSamples) * step, 40);
        value = std::max(value, radial_gap(c, at, centre, r, &status));
        if (status) return 1;
        *worst = std::max(*worst, value);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_appcu1(double tol, double angle, short p, short keep, long *n, SurfaceFunction *table,
               AllocationStack *stack) {
    static const char *const name = "N_APPCU1";
    LocalStack local;
    if (p < 2 || p > 4) return fail(KW_ERR_ARGUMENT, name);
    if (!(angle > 0.0) || angle > 360.0) return fail(KW_ERR_ARGUMENT, name);
    if (tol < 1e-6) tol = 1e-6;
    if (tol > 1.0) tol = 1.0;
    if (p == 2 && tol < 1e-5) tol = 1e-5;
    TableReset reset{table};
    if (U_issfnn(table)) {
        reset.active = keep != 1;
        if (build_table(p, table, keep == 1 ? stack : local.get(), local) != 0) return 1;
    }
    double value = 0.0;
    if (N_sfnevn(table, angle, tol, KW_SIDE_RIGHT, KW_SIDE_RIGHT, &value) != 0) return 1;
    // Only a caller's own table can hold values that are no count.
    if (!(std::fabs(value) < 1e15)) return fail(KW_ERR_ARGUMENT, name);
    *n = static_cast<long>(std::ceil(value - kCountRounding));
    return 0;
}

short N_appcu2(double r, double a, double b, short p, long n, Curve *out, AllocationStack *stack,
               Point centre, Point X, Point Y, Point start, Point end) {
    static const char *const name = "N_APPCU2";
    LocalStack local;
    if (p < 2 || p > 4 || n < p || n > kMaxArcIndex || !(r > 0.0) || !std::isfinite(r))
        return fail(KW_ERR_ARGUMENT, name);
    if (!std::isfinite(a) || !std::isfinite(b)) return fail(KW_ERR_ARGUMENT, name);
    if (G_vecnip(&X) != 0 || G_vecnip(&Y) != 0) return fail(KW_ERR_ARGUMENT, name);
    if (a >= b) b += 360.0;
    const bool full = b - a > 359.9999;
    if (full) b = a + 360.0;
    ArcFrame f;
    f.r = r;
    f.a = a * kRadPerDeg;
    f.s = (b - a) * kRadPerDeg;
    f.centre = centre;
    f.X = X;
    f.Y = Y;
    f.start = start;
    f.end = end;
    const double L = r * f.s;
    f.T0 = times(L, frame_tangent(X, Y, f.a));
    f.T1 = full ? f.T0 : times(L, frame_tangent(X, Y, b * kRadPerDeg));
    U_inicur(out);
    if (p == 2) {
        if (n == 2) return quadratic_corner(f, out, stack, name);
        return quadratic_fit(f, n, out, stack, local);
    }
    if (n == p) {
        Point Q[3] = {start, end, end};
        if (p == 4) Q[1] = f.at(0.5);
        return N_fitgcd(Q, p - 2, f.T0, f.T1, p, KW_PARAM_UNIFORM, out, stack);
    }
    return held_end_fit(f, p, n, out, stack, local);
}

short N_appcir(double r, double a, double b, Point *start, Point *end, short p, double tol,
               short tolKind, Curve *out, AllocationStack *stack, Point centre, Point X, Point Y) {
    static const char *const name = "N_APPCIR";
    LocalStack local;
    if (p < 2 || p > 4 || !(r > 0.0) || !std::isfinite(r) || a == b)
        return fail(KW_ERR_ARGUMENT, name);
    if (a > b) b += 360.0;
    const double w = b - a;
    if (tolKind == 1) tol = 100.0 * tol / r;
    SurfaceFunction table;
    U_inisfn(&table);
    long n = 0;
    if (N_appcu1(tol, w, p, 0, &n, &table, local) != 0) return 1;
    U_inicur(out);
    if (G_vecnip(&X) != 0 || G_vecnip(&Y) != 0) return fail(KW_ERR_ARGUMENT, name);
    const Point S = start ? *start : frame_point(centre, r, X, Y, a * kRadPerDeg);
    const Point E = end ? *end : w == 360.0 ? S : frame_point(centre, r, X, Y, b * kRadPerDeg);
    // The table's count is a first guess, read between its nodes and
    // clamped to its range: the built curve is measured, and pieces are
    // added until its radial deviation is within the tolerance. End points
    // the caller gives off the circle stay the ends; their own distance
    // from it is not held against the tolerance.
    const double endGap =
        std::max(radial_gap_of_point(S, centre, r), radial_gap_of_point(E, centre, r));
    const double allowed = 0.01 * std::max(tol, kCircleToleranceFloor) * r + endGap;
    Curve trial;
    for (int round = 0;; ++round) {
        U_inicur(&trial);
        if (N_appcu2(r, a, b, p, n, &trial, local, centre, X, Y, S, E) != 0) return 1;
        double deviation = 0.0;
        if (largest_radial_deviation(&trial, centre, r, &deviation)) return 1;
        if (deviation <= allowed) break;
        if (round == kCircleRounds || n >= kCircleMaxIndex) return fail(KW_ERR_ITERATION, name);
        // The deviation of a piece falls like the (p + 1)-th power of its
        // length; a little more than that estimate, and at least one piece.
        const long spans = n - p + 1;
        const double grow = std::pow(deviation / allowed, 1.0 / (p + 1)) * 1.05;
        const double next = std::ceil(spans * grow);
        const long more = next > spans + 1.0
                              ? static_cast<long>(std::min(next, 2.0 * kCircleMaxIndex)) - spans
                              : 1;
        n = std::min(n + more, kCircleMaxIndex);
    }
    return U_curcop(&trial, out, stack);
}

}  // extern "C"
