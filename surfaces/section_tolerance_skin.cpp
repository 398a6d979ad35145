// Skin through sections of any degree and knots, each within its own
// tolerance: every section is sampled as densely as its second-derivative
// bounds ask, the samples are re-approximated within half the section's
// tolerance onto one knot vector shared by the family, the
// re-approximations are made compatible, and each line of j-th control
// points across them is interpolated at averaged chord-length parameters.
// The result is non-rational: the data are Euclidean samples.
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "core/internal.h"
#include "surfaces/skin_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
namespace kd = knotwork::detail;
namespace skin = knotwork::detail::skin;

constexpr const char *kName = "N_ASCSKE";

// Blend of the cross fits' knot snapping: every knot snaps to the
// cross knot vector.
constexpr double kCrossSnapBlend = 1.0;

// The samples of one section: its Bezier segments' counts from the
// derivative bound of each segment, placed span by span on the section.
short sample_section(Curve *section, double tol, short p, AllocationStack *own, Point **X,
                     long *cnt) {
    double F = 0.0;
    if (kd::sample_factor(tol, kd::kCurveExponent, kName, &F)) return 1;
    long *counts = nullptr;
    long last = 0;
    auto bound = [](Curve *segment, double *M) { return N_curbsd(segment, M); };
    if (kd::segment_counts(section, F, static_cast<double>(p), bound, kName, own, &counts, &last,
                           cnt))
        return 1;
    double *t = nullptr;
    if (kd::curve_parameters(section, counts, last, *cnt, kName, own, &t)) return 1;
    Point *points = S_getp1d(*cnt, own);
    if (!points) return 1;
    for (long k = 0; k <= *cnt; ++k)
        if (N_curevn(section, t[k], 1, &points[k])) return 1;
    *X = points;
    return 0;
}

// The end tangent of a closed section whose two unit end tangents agree
// within MTOL: their mean. *has is false for every other section.
short end_tangent(Curve *section, Point *T, bool *has) {
    *has = false;
    if (U_iscurc(section) != 1) return 0;
    const KnotVector *U = section->knt;
    Point D[2][2];
    if (N_curder(section, U->U[0], 1, 1, D[0])) return 1;
    if (N_curder(section, U->U[U->m], 1, 1, D[1])) return 1;
    Point a = D[0][1];
    Point b = D[1][1];
    if (G_vecnip(&a) || G_vecnip(&b)) return 1;
    double d = 0.0;
    G_dispop(a, b, &d);
    if (!(d < MTOL)) return 0;
    A_compoi(0.5, a, 0.5, b, T);
    *has = true;
    return 0;
}

// Sum of the distances between consecutive points Y[0..n].
double chord_total(const Point *Y, long n) {
    double total = 0.0;
    for (long i = 1; i <= n; ++i) {
        double d = 0.0;
        G_dispop(Y[i - 1], Y[i], &d);
        total += d;
    }
    return total;
}

// The j-th control points of the re-approximations, as Euclidean points.
void control_line(Curve **R, long n, long j, Point *Y) {
    for (long i = 0; i <= n; ++i) A_euclid(R[i]->pol->Pw[j], &Y[i]);
}

// The unit tangent at the seam of a closed family: the line Y through the
// wrap-around points Y[s..n], Y[1..c] is interpolated and differentiated
// at the seam point Y[n].
short seam_tangent(const Point *Y, long n, short q, AllocationStack *own, Point *T) {
    const long s = std::max(n - q, n / 2);
    const long c = std::min(n / 2, static_cast<long>(q));
    const long last = n - s + c;
    Point *W = S_getp1d(last, own);
    double *w = W ? S_getr1d(last, own) : nullptr;
    if (!w) return 1;
    long at = 0;
    for (long i = s; i <= n; ++i) W[at++] = Y[i];
    for (long i = 1; i <= c; ++i) W[at++] = Y[i];
    Curve wrap;
    U_inicur(&wrap);
    if (N_fitgci(W, last, q, 2, &wrap, own)) return 1;
    if (N_fitcpa(W, last, 1, 2, w)) return 1;
    Point D[2];
    if (N_curder(&wrap, w[n - s], 1, 1, D)) return 1;
    *T = D[1];
    return G_vecnip(T);
}

}  // namespace

extern "C" KW_API short N_ascske(Curve **sections, long n, short close, short q, short p,
                                 double *tol, Surface *out, AllocationStack *compatStack,
                                 AllocationStack *outStack) {
    if (!sections || !tol || !out || n < 0) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 0; i <= n; ++i)
        if (!sections[i]) return fail(KW_ERR_ARGUMENT, kName);
    if (q < 1) return fail(KW_ERR_DEGREE, kName);
    LocalStack own;

    // Samples of every section.
    Point **X = S_getp1p(n, own);
    long *cnt = X ? S_geti1d(n, own) : nullptr;
    if (!cnt) return 1;
    for (long i = 0; i <= n; ++i)
        if (sample_section(sections[i], tol[i], p, own, &X[i], &cnt[i])) return 1;

    // Re-approximation of each section within half its tolerance on the
    // family's shared knot vector.
    Curve **R = S_getcu1(n, 1, own);
    if (!R) return 1;
    KnotVector *shared = nullptr;
    for (long i = 0; i <= n; ++i) {
        Point T{0, 0, 0};
        bool has = false;
        if (end_tangent(sections[i], &T, &has)) return 1;
        Point Ts = T;
        Point Te = T;
        if (N_fitcek(X[i], cnt[i], p, has ? &Ts : nullptr, has ? &Te : nullptr, 1, 0.5 * tol[i],
                     &shared, 0, R[i], own, own))
            return 1;
    }
    if (N_toocco(R, n, own)) return 1;
    const long nc = R[0]->pol->n;

    bool same = false;
    if (skin::closure_test(sections, n, compatStack, &same)) return 1;
    const bool closed = same && close == 1;

    // Averaged chord-length parameters across the re-approximations; lines
    // whose points all coincide carry no parameters and are left out.
    Point *Y = S_getp1d(n, own);
    double *a = Y ? S_getr1d(n, own) : nullptr;
    double *b = a ? S_getr1d(n, own) : nullptr;
    if (!b) return 1;
    for (long i = 0; i <= n; ++i) a[i] = 0.0;
    long lines = 0;
    for (long j = 0; j <= nc; ++j) {
        control_line(R, n, j, Y);
        if (!(chord_total(Y, n) > PTOL)) continue;
        if (N_fitcpa(Y, n, 1, 2, b)) return 1;
        for (long i = 0; i <= n; ++i) a[i] += b[i];
        ++lines;
    }
    if (lines == 0) return fail(KW_ERR_ARGUMENT, kName);
    for (long i = 0; i <= n; ++i) a[i] /= static_cast<double>(lines);

    // The interpolation knots need at least q + 1 sections.
    if (q > n) return fail(KW_ERR_ARGUMENT, kName);
    KnotVector K{0, S_getr1d(n + q + 1, own)};
    if (!K.U) return 1;
    N_fitkni(a, n, q, &K);

    // Cross curves through the lines of control points.
    Curve **C = S_getcu1(nc, 1, own);
    if (!C) return 1;
    for (long j = 0; j <= nc; ++j) {
        // Every line starts from K itself: the fit replaces the vector it
        // is given by one holding its new knots, and handing that on to the
        // next line would gather the same new knots again with each line.
        KnotVector *cross = &K;
        control_line(R, n, j, Y);
        Point T{0, 0, 0};
        if (closed && seam_tangent(Y, n, q, own, &T)) return 1;
        Point Ts = T;
        Point Te = T;
        if (N_fitcik(Y, n, a, closed ? &Ts : nullptr, closed ? &Te : nullptr, 1, &cross,
                     kCrossSnapBlend, q, C[j], own, own))
            return 1;
    }
    if (N_toocco(C, nc, own)) return 1;
    const long nu = C[0]->pol->n;
    const long mu = C[0]->knt->m;
    const long mk = R[0]->knt->m;

    if (U_surchk(out, nu, nc, q, p, mu, mk, kName, outStack)) return 1;
    ControlPoint **P = out->net->Pw;
    for (long j = 0; j <= nc; ++j)
        for (long e = 0; e <= nu; ++e) P[e][j] = C[j]->pol->Pw[e];
    for (long k = 0; k <= mu; ++k) out->uknt->U[k] = C[0]->knt->U[k];
    for (long k = 0; k <= mk; ++k) out->vknt->U[k] = R[0]->knt->U[k];
    return 0;
}
