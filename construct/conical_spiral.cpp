// Conical spirals about the z axis as cubic B-splines within a radial
// tolerance, and the surface that sweeps a profile along such spirals.
//
// The spiral of the current call is held in module variables that the local
// evaluators read: radius R(theta) changing linearly from r0 to r1 while the
// height rises linearly to h over dTurns turns.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/internal.h"
#include "numerics/ternary_search.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kCurveName = "N_appcSpiral";
constexpr const char *kSurfaceName = "N_appsSpiral";

// The spiral of the current call (values at load).
std::int32_t RL = 1;       // 1 counter-clockwise seen from +z, -1 clockwise
double h = 0.5;            // total height
double r0 = 1.0;           // start radius
double r1 = 1.0;           // end radius
double dTurns = 1.0;       // number of turns
std::int32_t nSpans = 8;   // current span count
const double PIPI = 6.283185307179586;
double Rdfun = 0.0;        // dR/dtheta

double end_angle() { return PIPI * dTurns; }

double Rfun(double theta) {
    const double T = end_angle();
    theta = std::min(theta, T);
    return (r0 * (T - theta) + r1 * theta) / T;
}

void Sfun(double theta, Point *out) {
    theta = std::min(theta, end_angle());
    const double R = Rfun(theta);
    *out = Point{R * std::cos(theta), RL * R * std::sin(theta), h * theta / end_angle()};
}

void Sdfun(double theta, Point *out) {
    theta = std::min(theta, end_angle());
    const double R = Rfun(theta);
    const double c = std::cos(theta), s = std::sin(theta);
    *out = Point{-R * s + Rdfun * c, RL * (R * c + Rdfun * s), h / end_angle()};
}

// The distance of P from the spiral, P close to it: the foot angle by
// Newton steps on (S(theta) - P) . S'(theta) = 0 from the angle of P's
// height, the curvature term of the step left out since P lies within a
// small distance of the spiral; kept in [0, 2 pi turns].
double spiral_distance(const Point &P) {
    const double T = end_angle();
    double theta = std::min(std::max(P.z * T / h, 0.0), T);
    Point S, D;
    for (int k = 0; k < 4; ++k) {
        Sfun(theta, &S);
        Sdfun(theta, &D);
        const double g = (S.x - P.x) * D.x + (S.y - P.y) * D.y + (S.z - P.z) * D.z;
        const double dd = D.x * D.x + D.y * D.y + D.z * D.z;
        if (!(dd > 0.0)) break;
        theta = std::min(std::max(theta - g / dd, 0.0), T);
    }
    Sfun(theta, &S);
    return std::sqrt((P.x - S.x) * (P.x - S.x) + (P.y - S.y) * (P.y - S.y) +
                     (P.z - S.z) * (P.z - S.z));
}

// Samples per span of the error measure, before the worst is refined; a
// span whose samples stay below this share of the largest error so far is
// not refined (between its samples it cannot rise that much).
constexpr int kErrorSamples = 8;
constexpr double kRefineShare = 0.8;

// One fit with the current span count; *error = the largest distance of
// the curve from the spiral: per span the radial error at its middle (the
// angle recovered from the height) and the distances at evenly spread
// parameters, the worst of those refined by a ternary search between its
// neighbours (on the spans that come near the largest error).
short fit_spiral(Curve *out, double *error, AllocationStack *stack) {
    LocalStack local;
    Point *Q = S_getp1d(nSpans, local);
    if (!Q) return 1;
    const double T = end_angle();
    const double step = T / nSpans;
    Q[0] = Point{r0, 0.0, 0.0};
    double theta = 0.0;
    for (long i = 1; i <= nSpans; ++i) {
        theta += step;
        Sfun(theta, &Q[i]);
    }
    Rdfun = (r1 - r0) / T;
    // The end derivatives with respect to the curve parameter u = theta / T:
    // T times the derivatives with respect to theta.
    Point D0, D1;
    Sdfun(0.0, &D0);
    Sdfun(T, &D1);
    D0 = Point{T * D0.x, T * D0.y, T * D0.z};
    D1 = Point{T * D1.x, T * D1.y, T * D1.z};
    if (N_fitcsp(Q, nSpans, D0, D1, KW_PARAM_UNIFORM, out, stack)) return 1;
    *error = 0.0;
    short status = 0;
    auto distance = [&](double u) {
        Point P{0.0, 0.0, 0.0};
        if (N_curevn(out, u, KW_SIDE_RIGHT, &P)) status = 1;
        return spiral_distance(P);
    };
    for (long i = 0; i < nSpans; ++i) {
        Point P, S;
        if (N_curevn(out, (i + 0.5) / nSpans, KW_SIDE_RIGHT, &P)) return 1;
        Sfun(P.z * T / h, &S);
        *error = std::max(*error, std::fabs(std::hypot(P.x, P.y) - std::hypot(S.x, S.y)));
        const double du = 1.0 / (static_cast<double>(nSpans) * kErrorSamples);
        int best = 0;
        double worst = -1.0;
        for (int k = 0; k <= kErrorSamples; ++k) {
            const double e = distance(std::min(1.0, (i + static_cast<double>(k) / kErrorSamples) /
                                                        nSpans));
            if (e > worst) worst = e, best = k;
        }
        if (status) return 1;
        if (worst < kRefineShare * *error) continue;
        const double u0 = static_cast<double>(i) / nSpans;
        const double at = knotwork::detail::ternary_minimum_at(
            [&](double u) { return -distance(u); }, u0 + std::max(best - 1, 0) * du,
            std::min(1.0, u0 + std::min(best + 1, kErrorSamples) * du), 24);
        worst = std::max(worst, distance(at));
        if (status) return 1;
        *error = std::max(*error, worst);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_appcSpiral(double height, double radius0, double radius1, double turns, long sense,
                   long *nPoints, double *tol, Curve *out, AllocationStack *stack) {
    if (height < MTOL || radius0 < -MTOL || radius1 < -MTOL) return fail(14, kCurveName);
    if (radius0 < MTOL) radius0 = 0.0;
    if (radius1 < MTOL) radius1 = 0.0;
    if (radius0 + radius1 < MTOL || turns < MTOL) return fail(14, kCurveName);
    if (*tol < 10 * MTOL) *tol = 10 * MTOL;
    const long limit = CCPLIM - 6;
    RL = sense == 1 ? 1 : -1;
    h = height;
    r0 = radius0;
    r1 = radius1;
    dTurns = turns;
    const bool given = *nPoints - 1 > 0;
    // Eight spans per turn, rounded up past a hundredth of a span; never
    // beyond the span limit the doubling respects.
    const double chosen = std::min(std::trunc(8.0 * turns + 0.99), static_cast<double>(limit));
    const long count = given ? *nPoints - 1 : std::max(1L, static_cast<long>(chosen));
    if (count > INT32_MAX) return fail(14, kCurveName);
    nSpans = static_cast<std::int32_t>(count);
    for (;;) {
        *nPoints = nSpans + 1;
        double error = 0.0;
        if (fit_spiral(out, &error, stack)) return 1;
        if (given || error < *tol || nSpans >= limit) {
            *tol = error;
            *nPoints = nSpans + 1;
            return 0;
        }
        nSpans = static_cast<std::int32_t>(std::min(2L * nSpans, limit));
        U_inicur(out);
    }
}

short N_appsSpiral(Curve *profile, double height, double radius0, double radius1, double turns,
                   long sense, long *nPoints, double *tol, Surface *out, AllocationStack *stack) {
    LocalStack local;
    Curve spiral;
    long n, m;
    ControlPoint *P;
    short q;
    double *U;
    U_curbre(profile, &n, &P, &q, &m, &U);
    const bool rational = P[0].w != KW_ABSENT_W;
    const double d = radius1 - radius0;
    for (long i = 0; i <= n; ++i) {
        Point E;
        double w;
        A_mapcpt(P[i], &E, &w);
        if (!rational) w = 1.0;
        const double ra = radius0 + E.x, rb = ra + d;
        if (ra < 0.0 || rb < 0.0) return fail(14, kSurfaceName);
        U_inicur(&spiral);
        if (N_appcSpiral(height, ra, rb, turns, sense, nPoints, tol, &spiral, local)) return 1;
        N_curtrl(&spiral, Point{0.0, E.y, E.z});
        const long np = *nPoints + 1;
        if (i == 0) {
            if (U_surchk(out, n, np, q, 3, n + q + 1, np + 4, kSurfaceName, stack)) return 1;
            std::copy(U, U + m + 1, out->uknt->U);
            std::copy(spiral.knt->U, spiral.knt->U + np + 5, out->vknt->U);
        }
        ControlPoint *row = out->net->Pw[i];
        for (long j = 0; j <= np; ++j) {
            const ControlPoint &S = spiral.pol->Pw[j];
            row[j] = rational ? ControlPoint{w * S.wx, w * S.wy, w * S.wz, w}
                              : ControlPoint{S.wx, S.wy, S.wz, KW_ABSENT_W};
        }
    }
    return 0;
}

}  // extern "C"
