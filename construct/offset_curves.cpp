// Planar offset of a curve at a signed distance: exact for straight lines
// and circular arcs, otherwise sampled by a bound on the offset's second
// derivative, interpolated and thinned by knot removal (N_appocs).

#include <cmath>

#include "construct/conic_support.h"
#include "construct/derivative_bound_sampling.h"
#include "construct/sample_fits.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

inline bool finite(const Point &P) {
    return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

inline Point along(const Point &P, double s, const Point &V) {
    return Point{P.x + s * V.x, P.y + s * V.y, P.z + s * V.z};
}

short offset_line(const Point &P0, const Point &V, double d, const Point &normal, Curve *out,
                  AllocationStack *stack) {
    Point W;
    G_veccro(normal, V, &W);
    if (G_vecnip(&W)) return 1;
    U_inicur(out);
    return N_curlin(along(P0, d, W), V, out, stack);
}

// The arc of the offset radius on the side of normal x B', as the sampled
// path puts it (see arc_offset_frame).
short offset_arc(const Point &centre, const Point &X, const Point &Y, double radius, double sweep,
                 short p, Curve *out, AllocationStack *stack) {
    short type = KW_CIRCLE_QUADRATIC;
    if (p == 4) type = KW_CIRCLE_QUARTIC;
    if (p == 5) type = KW_CIRCLE_QUINTIC;
    U_inicur(out);
    return N_concir(radius, 0.0, sweep, type, out, stack, centre, X, Y);
}

// The offset O = C + d n x T of curve at u (n the unit normal) with its
// first and second derivatives in u, from the curve's first three
// derivatives. T' = (C'' - s' T)/s with s = |C'| and s' = T.C''.
short offset_derivatives(Curve *curve, double u, short side, double d, const Point &n,
                         Point O[3]) {
    Point D[4];
    if (N_curder(curve, u, side, 3, D)) return 1;
    const double s = std::sqrt(dot(D[1], D[1]));
    if (!(s > 0.0)) return fail(KW_ERR_ZERO_VECTOR, "N_APPOCS");
    const Point T = times(1.0 / s, D[1]);
    const double a = dot(T, D[2]);
    const Point P = minus(D[2], times(a, T));
    const Point T1 = times(1.0 / s, P);
    const double a1 = dot(T1, D[2]) + dot(T, D[3]);
    const Point P1 = minus(minus(D[3], times(a1, T)), times(a, T1));
    const Point T2 = minus(times(1.0 / s, P1), times(a / (s * s), P));
    O[0] = along(D[0], d, cross(n, T));
    O[1] = along(D[1], d, cross(n, T1));
    O[2] = along(D[2], d, cross(n, T2));
    return 0;
}

// The difference g = I - O of a fit I and the offset at u, and g''.
struct Difference {
    Point g, g2;
};

short difference_at(Curve *fit, Curve *curve, double u, short side, double d, const Point &n,
                    Difference *out) {
    Point I[3];
    Point O[3];
    if (N_curder(fit, u, side, 2, I) || offset_derivatives(curve, u, side, d, n, O)) return 1;
    out->g = minus(I[0], O[0]);
    out->g2 = minus(I[2], O[2]);
    return 0;
}

// Upper estimate of |g| on [a, b] from g and g'' at a, the midpoint m and
// b. g is bounded by the broken line through the three values plus
// (h/2)^2/8 times a bound of |g''|; the bound is twice the largest
// component met, which covers the shape of an interpolation error whose
// second derivative peaks at the ends or the middle of the step.
double interval_error(const Difference &A, const Difference &M, const Difference &B, double h) {
    auto big = [](double x, double y, double z) {
        return std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    };
    const double gx = big(A.g2.x, M.g2.x, B.g2.x);
    const double gy = big(A.g2.y, M.g2.y, B.g2.y);
    const double gz = big(A.g2.z, M.g2.z, B.g2.z);
    const double values = std::max(norm(A.g), std::max(norm(M.g), norm(B.g)));
    const double q = 0.5 * h;
    return values + q * q / 8.0 * 2.0 * std::sqrt(gx * gx + gy * gy + gz * gz);
}

// Share of the tolerance the interpolation of the samples may use; the
// knot removal gets the rest.
constexpr double kFitShare = 0.25;
// Segment count from which the first samples are spread over the input.
constexpr long kFirstSegments = 8;
// Rounds of refinement before the derivative-bound counts take over.
constexpr int kRefineRounds = 8;

// The samples P + d (n x T) at t[0..N].
short offset_samples(Curve *curve, const double *t, long N, double d, const Point &normal,
                     bool two_d, Point *points) {
    for (long k = 0; k <= N; ++k) {
        Point P, T, W;
        if (N_curtan(curve, t[k], KW_SIDE_RIGHT, &P, &T)) return 1;
        G_veccro(normal, T, &W);
        points[k] = along(P, d, W);
        if (two_d) points[k].z = 0.0;
    }
    return 0;
}

// Fewer samples than the derivative-bound counts: start from p + 1 sample
// steps per segment, interpolate them at their own parameters and measure the
// difference of the interpolant from the offset on every sample step; a
// segment whose measured error passes kFitShare x tol gets more samples,
// until every segment passes. A segment never gets more than its
// derivative-bound count; when one would, or a step fails, the caller
// keeps the derivative-bound counts (status 1, NERR as on entry). A refused
// heap request ends the approximation (status 2, error 15 kept).
// On success counts[], *N, *t, *points hold the accepted samples and
// *fitError the largest measured error.
short refined_counts(Curve *curve, double d, short p, const Point &normal, bool two_d,
                     double tol, const long *bound, long *counts, long last, long *N, double **t,
                     Point **points, double *fitError, AllocationStack *local) {
    const ErrorState entry = NERR;
    auto give_up = [&entry]() {
        if (NERR.code == KW_ERR_MEMORY) return static_cast<short>(2);
        NERR = entry;
        return static_cast<short>(1);
    };
    // A segment's count stops at its derivative-bound count and at the
    // segment cap of the full-count path.
    const auto limit = [&](long i) { return std::min(bound[i], kSegmentSampleCap); };
    // The first samples: p + 1 steps per segment on inputs of a few
    // segments; an input of many segments (kFirstSegments or more) starts
    // with about (p + 1) kFirstSegments steps in all, at least one per
    // segment, so that the work of the first round follows the offset's
    // shape rather than the input's segment count (the refinement adds
    // steps where the shape needs them).
    const long first = std::max(
        1L, (static_cast<long>(p + 1) * kFirstSegments + last) / (last + 1));
    for (long i = 0; i <= last; ++i) counts[i] = std::min(limit(i), std::min(first, p + 1L));
    // A lower start gets the rounds it needs to reach p + 1 steps (each
    // round multiplies a failing segment's steps by 1.5 at least).
    int rounds = kRefineRounds;
    for (long c = first; c < p + 1L; c = (3 * c + 1) / 2) ++rounds;
    const double budget = kFitShare * tol;
    for (int round = 0; round < rounds; ++round) {
        long n = 0;
        if (total_count(counts, last, "N_APPOCS", &n)) return give_up();
        double *u = nullptr;
        if (curve_parameters(curve, counts, last, n, "N_APPOCS", local, &u)) return give_up();
        Point *Q = S_getp1d(n, local);
        if (!Q || offset_samples(curve, u, n, d, normal, two_d, Q)) return give_up();
        KnotVector *knots = S_getknt(n + p + 1, local);
        if (!knots) return give_up();
        N_fitkni(u, n, p, knots);
        Curve fit;
        U_inicur(&fit);
        if (N_fitciu(Q, n, KW_DATA_POINTS, u, knots, p, &fit, local)) return give_up();
        bool refined = false;
        double worst = 0.0;
        long k = 0;
        for (long i = 0; i <= last; ++i) {
            double e = 0.0;
            Difference A, M, B;
            if (difference_at(&fit, curve, u[k], KW_SIDE_RIGHT, d, normal, &A)) return give_up();
            for (long j = 0; j < counts[i]; ++j, ++k) {
                const double a = u[k], b = u[k + 1];
                if (difference_at(&fit, curve, 0.5 * (a + b), KW_SIDE_RIGHT, d, normal, &M) ||
                    difference_at(&fit, curve, b, KW_SIDE_LEFT, d, normal, &B))
                    return give_up();
                e = std::max(e, interval_error(A, M, B, b - a));
                A = B;
            }
            if (!(e <= budget)) {
                if (counts[i] >= limit(i)) return give_up();
                // The error of a degree-p interpolant falls like h^(p + 1).
                const double grow = std::pow(e / budget, 1.0 / (p + 1.0)) * 1.2;
                const double c = std::ceil(static_cast<double>(counts[i]) *
                                           std::min(4.0, std::max(1.5, grow)));
                counts[i] = c < static_cast<double>(limit(i)) ? static_cast<long>(c) : limit(i);
                refined = true;
            }
            worst = std::max(worst, e);
        }
        if (!refined) {
            *N = n;
            *t = u;
            *points = Q;
            *fitError = worst;
            return 0;
        }
    }
    return give_up();
}

// The sampled path: counts from the offset's derivative bound with the
// floor 2p, samples P + d (n x T), the fit.
short offset_sampled(Curve *curve, double d, short p, short endDerivatives, short method,
                     double tol, Point normal, bool two_d, Curve *out, AllocationStack *stack,
                     AllocationStack *local, const char *name) {
    double F = 0.0;
    if (sample_factor(tol, sample_exponent(p), name, &F) || check_result_degrees(p, p, name))
        return 1;
    if (G_vecnip(&normal)) return 1;
    auto bound = [&](Curve *segment, double *M) { return N_curbod(segment, d, M, normal); };
    long *counts = nullptr;
    long last = -1;
    long N = 0;
    if (segment_counts(curve, F, 2.0 * p, bound, name, local, &counts, &last, &N)) return 1;
    const bool ends = endDerivatives == 1;
    double *t = nullptr;
    Point *points = nullptr;
    double removal_tol = tol;
    // At the sample parameters and without end derivatives the interpolant
    // and the offset share their parameter, so the difference of the two
    // measures the fit's error directly; cubic and higher fits have a
    // continuous second derivative for the error estimate.
    double fit_error = 0.0;
    long n = 0;
    short found = 1;
    if (method == kOwnParameters && !ends && p >= 3) {
        long *refined = S_geti1d(last, local);
        if (!refined) return 1;
        found = refined_counts(curve, d, p, normal, two_d, tol, counts, refined, last, &n, &t,
                               &points, &fit_error, local);
    }
    if (found == 2) return 1;
    if (found == 0) {
        N = n;
        removal_tol = tol - fit_error;
    } else {
        // The full derivative-bound counts: the segment cap holds here.
        if (check_segment_cap(counts, last, name)) return 1;
        if (curve_parameters(curve, counts, last, N, name, local, &t)) return 1;
        points = S_getp1d(N, local);
        if (!points || offset_samples(curve, t, N, d, normal, two_d, points)) return 1;
    }
    CurveEnds context{curve, CurveEnds::kRaw, 0.0};
    if (ends && method != kOwnParameters) {
        context.scale = CurveEnds::kGivenLength;
        G_dispol(points, N, &context.length);
    }
    CurveFitPlan plan{p, method, ends, two_d, removal_tol, false, knot_range(curve)};
    return fit_curve_samples(points, t, N, plan, curve_end_derivatives, &context, out, stack,
                             local);
}

}  // namespace

extern "C" {

short N_appocs(Curve *curve, double d, short p, short endDerivatives, short method, double tol,
               Curve *out, Point normal, AllocationStack *stack) {
    static const char *const name = "N_APPOCS";
    // A distance or a normal that is not a finite number would make every
    // path's result NaN.
    if (!std::isfinite(d)) return fail(KW_ERR_ARGUMENT, name);
    LocalStack local;
    Point P1, P2, P3, P4;
    double r = 0.0;
    double sweep = 0.0;
    short type = KW_SHAPE_NONE;
    if (N_curtyp(curve, MTOL, &P1, &P2, &P3, &P4, &r, &sweep, &type)) return 1;
    const bool two_d = !U_iscur3(curve);
    if (!finite(normal)) return fail(KW_ERR_ARGUMENT, name);
    Point X = P3, Y = P4;
    double radius = 0.0;
    bool exact = false;
    if (type == KW_SHAPE_CIRCLE &&
        knotwork::detail::arc_offset_frame(normal, P3, P4, r, d, &radius, &X, &Y, &exact))
        return 1;
    short status = 0;
    if (type == KW_SHAPE_LINE)
        status = offset_line(P1, P2, d, normal, out, stack);
    else if (exact)
        status = offset_arc(P1, X, Y, radius, sweep, p, out, stack);
    else
        return offset_sampled(curve, d, p, endDerivatives, method, tol, normal, two_d, out,
                              stack, local, name);
    if (status) return 1;
    if (two_d) U_cur3t2(out);
    return 0;
}

}  // extern "C"
