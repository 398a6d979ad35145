// Skin through sections of any degree and knots, each within its own
// tolerance: every section is sampled as densely as its second-derivative
// bounds ask, the samples are re-approximated within half the section's
// tolerance onto one knot vector shared by the family, the
// re-approximations are made compatible, and each line of j-th control
// points across them is interpolated at averaged chord-length parameters.
// A section with corners is re-approximated part by part so that its fit
// keeps the corners; a point section (an apex) is taken as it is; every
// section is finally measured against the skin between its samples.
// The result is non-rational: the data are Euclidean samples.
#include <cmath>

#include "construct/derivative_bound_sampling.h"
#include "core/internal.h"
#include "numerics/ternary_search.h"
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

// Two unit tangents further apart than this make a corner.
constexpr double kCornerAngle = 1e-9;

// The samples of one section: its Bezier segments' counts from the
// derivative bound of each segment, placed span by span on the section.
short sample_section(Curve *section, double tol, short p, AllocationStack *own, Point **X,
                     double **params, long *cnt) {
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
    *params = t;
    return 0;
}

// Whether the section turns a corner at the inner knot U[k] of full
// multiplicity: its unit tangents from the left and from the right differ.
short is_corner(Curve *section, double u, bool *corner) {
    Point L[2], R[2];
    *corner = false;
    if (N_curder(section, u, 2, 1, L) || N_curder(section, u, 1, 1, R)) return 1;
    const double a = std::sqrt(L[1].x * L[1].x + L[1].y * L[1].y + L[1].z * L[1].z);
    const double b = std::sqrt(R[1].x * R[1].x + R[1].y * R[1].y + R[1].z * R[1].z);
    // A vanishing one-sided derivative leaves the direction open: split.
    if (!(a > 0.0) || !(b > 0.0)) {
        *corner = true;
        return 0;
    }
    const Point d{L[1].x / a - R[1].x / b, L[1].y / a - R[1].y / b, L[1].z / a - R[1].z / b};
    *corner = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > kCornerAngle;
    return 0;
}

// The indices of the samples that fall on corners of the section (inner
// knots of at least the section's degree in multiplicity where its
// tangent turns): they bound the parts re-approximated one by one.
// breaks[0] = 0, ..., breaks[*parts] = cnt.
short corner_samples(Curve *section, const double *t, long cnt, AllocationStack *own,
                     long **breaks, long *parts) {
    const KnotVector *U = section->knt;
    const short q = section->p;
    long *b = S_geti1d(U->m + 1, own);
    if (!b) return 1;
    long count = 0;
    b[0] = 0;
    long at = 0;
    for (long k = q + 1; k < U->m - q;) {
        long e = k;
        while (e + 1 < U->m - q && U->U[e + 1] == U->U[k]) ++e;
        const long multiplicity = e - k + 1;
        const double u = U->U[k];
        k = e + 1;
        if (multiplicity < q) continue;
        bool corner = false;
        if (is_corner(section, u, &corner)) return 1;
        if (!corner) continue;
        while (at < cnt && t[at] < u) ++at;
        if (at <= 0 || at >= cnt || t[at] != u) continue;
        b[++count] = at;
    }
    b[++count] = cnt;
    *breaks = b;
    *parts = count;
    return 0;
}

// The re-approximation of a section with corners: each part between two
// corner samples is fitted within the tolerance on its own (the section's
// end tangents, if any, at the outer ends) and the parts are joined with
// knots of multiplicity p at the corners, so that the result turns there
// as the section does. The parts' ranges follow their sample polylines.
short fit_parts(Point *X, const long *breaks, long parts, short p, Point *Ts, Point *Te,
                double tol, Curve *R, AllocationStack *own) {
    Curve **piece = S_getcu1(parts - 1, 1, own);
    double *c = piece ? S_getr1d(parts, own) : nullptr;
    if (!c) return 1;
    c[0] = 0.0;
    long points = 1, knots = 2 * (p + 1) + (parts - 1) * p;
    for (long j = 0; j < parts; ++j) {
        const long first = breaks[j], last = breaks[j + 1];
        KnotVector *none = nullptr;
        Point *a = j == 0 ? Ts : nullptr;
        Point *b = j == parts - 1 ? Te : nullptr;
        if (N_fitcek(X + first, last - first, p, a, b, 1, tol, &none, 0, piece[j], own, own))
            return 1;
        double length = 0.0;
        for (long k = first + 1; k <= last; ++k) {
            double d = 0.0;
            G_dispop(X[k - 1], X[k], &d);
            length += d;
        }
        c[j + 1] = c[j] + length;
        points += piece[j]->pol->n;
        knots += piece[j]->knt->m + 1 - 2 * (p + 1);
    }
    if (!(c[parts] > 0.0)) return fail(KW_ERR_ARGUMENT, kName);
    for (long j = 1; j <= parts; ++j) c[j] /= c[parts];
    U_inicur(R);
    if (U_getcur(R, points - 1, p, knots - 1, own)) return 1;
    ControlPoint *P = R->pol->Pw;
    double *K = R->knt->U;
    long np = 0, nk = 0;
    for (short k = 0; k <= p; ++k) K[nk++] = 0.0;
    for (long j = 0; j < parts; ++j) {
        const Curve &C = *piece[j];
        const double lo = C.knt->U[0], hi = C.knt->U[C.knt->m];
        for (long k = j == 0 ? 0 : 1; k <= C.pol->n; ++k) P[np++] = C.pol->Pw[k];
        for (long k = p + 1; k < C.knt->m - p; ++k)
            K[nk++] = c[j] + (c[j + 1] - c[j]) * (C.knt->U[k] - lo) / (hi - lo);
        const short repeat = j == parts - 1 ? p + 1 : p;
        for (short k = 0; k < repeat; ++k) K[nk++] = c[j + 1];
    }
    return 0;
}

// The parameters on the re-approximation that the samples of a section
// fall near: chord lengths within each part, the parts on the ranges
// fit_parts gives them (one part: the chord lengths of N_fitcek).
short sample_positions(const Point *X, const long *breaks, long parts, double *s) {
    double total = 0.0;
    s[0] = 0.0;
    for (long k = 1; k <= breaks[parts]; ++k) {
        double d = 0.0;
        G_dispop(X[k - 1], X[k], &d);
        total += d;
        s[k] = total;
    }
    if (!(total > 0.0)) return fail(KW_ERR_ARGUMENT, kName);
    for (long k = 0; k <= breaks[parts]; ++k) s[k] /= total;
    return 0;
}

// The largest distance of the section from the skin's iso-curve at u
// between the samples: each interval's middle point, nearest to the skin
// by a ternary search on v over the interval and its neighbours; where
// that window leaves the point farther than tol (the fit's parameters
// need not follow the sample positions), the global nearest point on the
// iso-curve decides. The samples themselves are the fit's data.
short section_gap(Curve *section, const double *t, const double *s, long cnt, Surface *S,
                  double u, double tol, AllocationStack *own, double *worst) {
    *worst = 0.0;
    short status = 0;
    Curve iso;
    bool have_iso = false;
    for (long k = 0; k < cnt; ++k) {
        Point Q;
        if (N_curevn(section, 0.5 * (t[k] + t[k + 1]), 1, &Q)) return 1;
        auto gap = [&](double v) {
            Point P;
            if (N_surevn(S, u, v, 1, 1, &P)) status = 1;
            return std::sqrt((P.x - Q.x) * (P.x - Q.x) + (P.y - Q.y) * (P.y - Q.y) +
                             (P.z - Q.z) * (P.z - Q.z));
        };
        double d = gap(kd::ternary_minimum_at(gap, s[k > 0 ? k - 1 : 0],
                                              s[k + 2 <= cnt ? k + 2 : cnt], 40));
        if (status) return 1;
        if (!(d <= tol)) {
            if (!have_iso) {
                U_inicur(&iso);
                if (N_tooscx(S, u, 2, &iso, own)) return 1;
                have_iso = true;
            }
            double v = 0.0;
            Point P;
            short found = 0;
            // A search that does not converge keeps the window's answer;
            // only a heap failure ends the measure.
            const ErrorState before = NERR;
            const short st =
                N_gprgcp(&iso, -1.0, 1e-3 * tol, 1e-6, nullptr, &v, &P, &found, own, Q);
            if (st && NERR.code == KW_ERR_MEMORY) return 1;
            NERR = before;
            if (!st) d = std::min(d, gap(v));
            if (status) return 1;
        }
        *worst = std::max(*worst, d);
    }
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

    // Samples of every section but the point sections (apexes), and the
    // sample indices at the corners of each.
    Point **X = S_getp1p(n, own);
    double **t = X ? S_getr1p(n, own) : nullptr;
    long *cnt = t ? S_geti1d(n, own) : nullptr;
    long **breaks = cnt ? S_geti1p(n, own) : nullptr;
    long *parts = breaks ? S_geti1d(n, own) : nullptr;
    if (!parts) return 1;
    long apexes = 0;
    for (long i = 0; i <= n; ++i) {
        parts[i] = 0;
        if (U_iscurp(sections[i]) == 1) {
            ++apexes;
            continue;
        }
        if (sample_section(sections[i], tol[i], p, own, &X[i], &t[i], &cnt[i])) return 1;
        if (corner_samples(sections[i], t[i], cnt[i], own, &breaks[i], &parts[i])) return 1;
    }
    if (apexes == n + 1) return fail(KW_ERR_ARGUMENT, kName);

    // Re-approximation of each section within half its tolerance on the
    // family's shared knot vector; a section with corners part by part.
    Curve **R = S_getcu1(n, 1, own);
    Curve **fitted = R ? S_getcu1(n - apexes, 0, own) : nullptr;
    if (!fitted) return 1;
    KnotVector *shared = nullptr;
    long f = 0;
    for (long i = 0; i <= n; ++i) {
        if (parts[i] == 0) continue;
        fitted[f++] = R[i];
        Point T{0, 0, 0};
        bool has = false;
        if (end_tangent(sections[i], &T, &has)) return 1;
        Point Ts = T;
        Point Te = T;
        if (parts[i] > 1) {
            if (fit_parts(X[i], breaks[i], parts[i], p, has ? &Ts : nullptr, has ? &Te : nullptr,
                          0.5 * tol[i], R[i], own))
                return 1;
            continue;
        }
        if (N_fitcek(X[i], cnt[i], p, has ? &Ts : nullptr, has ? &Te : nullptr, 1, 0.5 * tol[i],
                     &shared, 0, R[i], own, own))
            return 1;
    }
    if (N_toocco(fitted, f - 1, own)) return 1;
    // An apex becomes a curve compatible with the others whose control
    // points all lie at the apex, as the other skins take point sections.
    for (long i = 0; i <= n; ++i) {
        if (parts[i] != 0) continue;
        Point apex;
        A_euclid(sections[i]->pol->Pw[0], &apex);
        U_inicur(R[i]);
        if (U_curcop(fitted[0], R[i], own)) return 1;
        for (long k = 0; k <= R[i]->pol->n; ++k)
            R[i]->pol->Pw[k] = ControlPoint{apex.x, apex.y, apex.z, KW_ABSENT_W};
    }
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

    // The skin passes each section's re-approximation at its parameter;
    // between the samples a smooth fit may still leave the section. Each
    // section is measured against the skin there, and one that is not held
    // within its tolerance at these degrees is an error.
    for (long i = 0; i <= n; ++i) {
        if (parts[i] == 0) continue;
        double *positions = S_getr1d(cnt[i], own);
        if (!positions) return 1;
        if (sample_positions(X[i], breaks[i], parts[i], positions)) return 1;
        double worst = 0.0;
        if (section_gap(sections[i], t[i], positions, cnt[i], out, a[i], tol[i], own, &worst))
            return 1;
        if (!(worst <= tol[i])) return fail(KW_ERR_ITERATION, kName);
    }
    return 0;
}
