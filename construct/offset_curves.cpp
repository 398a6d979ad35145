// Planar offset of a curve at a signed distance: exact for straight lines
// and circular arcs, otherwise sampled by a bound on the offset's second
// derivative, interpolated and thinned by knot removal (N_appocs).

#include <algorithm>
#include <cmath>
#include <utility>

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

// The offset's point and second derivative at a parameter, from one side.
struct OffsetValue {
    Point O, O2;
};

short offset_value(Curve *curve, double u, short side, double d, const Point &n,
                   OffsetValue *v) {
    Point O[3];
    if (offset_derivatives(curve, u, side, d, n, O)) return 1;
    v->O = O[0];
    v->O2 = O[2];
    return 0;
}

// The difference g = I - O of a fit I and the offset at u (given as v,
// from the same side), and g''.
struct Difference {
    Point g, g2;
};

short difference_at(Curve *fit, double u, short side, const OffsetValue &v, Difference *out) {
    Point I[3];
    if (N_curder(fit, u, side, 2, I)) return 1;
    out->g = minus(I[0], v.O);
    out->g2 = minus(I[2], v.O2);
    return 0;
}

// Upper estimate of |g| on [a, b] from g and g'' at a, the midpoint m and
// b. g is bounded by the broken line through the three values plus
// (h/2)^2/8 times a bound of |g''|; the bound is twice the largest
// component met, which covers the shape of an interpolation error whose
// second derivative peaks at the ends or the middle of the step. A step
// across inner knots of the input adds the jumps of the offset's second
// derivative there (jumps, their sum), also counted twice.
double interval_error(const Difference &A, const Difference &M, const Difference &B, double h,
                      double jumps) {
    auto big = [](double x, double y, double z) {
        return std::max(std::fabs(x), std::max(std::fabs(y), std::fabs(z)));
    };
    const double gx = big(A.g2.x, M.g2.x, B.g2.x);
    const double gy = big(A.g2.y, M.g2.y, B.g2.y);
    const double gz = big(A.g2.z, M.g2.z, B.g2.z);
    const double values = std::max(norm(A.g), std::max(norm(M.g), norm(B.g)));
    const double q = 0.5 * h;
    return values + q * q / 8.0 * 2.0 * (std::sqrt(gx * gx + gy * gy + gz * gz) + jumps);
}

// Share of the tolerance the interpolation of the samples may use; the
// knot removal gets the rest.
constexpr double kFitShare = 0.25;
// Sample steps per degree + 1 of the first round on an input of many
// segments.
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

// The non-empty spans of the input's domain [U[p], U[m - p]], each cut into
// the same number of equal parts so that there are at least `least` in all:
// their ends x[0..K] and, at each inner end x[k] (k = 1..K-1), smooth[k] =
// 1 inside a span of the input and where the input is at least C2 (a knot
// of multiplicity at most p - 2). There the offset keeps a continuous first
// derivative and only its second one may jump (at a knot), so one sample
// step may run across it.
struct Spans {
    double *x = nullptr;
    long *smooth = nullptr;
    long *index = nullptr;  // index[k]: the last knot index of x[k]; -1 inside a span
    long K = 0;
    long parts = 1;  // equal parts each span of the input is cut into
};

short domain_spans(const Curve *curve, long least, AllocationStack *local, Spans *s) {
    const double *U = curve->knt->U;
    const long p = curve->p;
    const long hi = curve->knt->m - p;
    long real = 0;
    for (long k = p; k < hi; ++k)
        if (U[k + 1] > U[k]) ++real;
    if (real < 1) return 1;
    const long q = std::max(1L, (least + real - 1) / real);
    const long K = real * q;
    s->x = S_getr1d(K, local);
    s->smooth = s->x ? S_geti1d(K, local) : nullptr;
    s->index = s->smooth ? S_geti1d(K, local) : nullptr;
    if (!s->index) return 1;
    long j = 0;
    s->x[0] = U[p];
    for (long k = p; k < hi; ++k) {
        const double a = U[k], b = U[k + 1];
        if (!(b > a)) continue;
        for (long i = 1; i < q; ++i) {
            s->x[++j] = a + (b - a) * static_cast<double>(i) / static_cast<double>(q);
            s->smooth[j] = 1;
            s->index[j] = -1;
        }
        s->x[++j] = b;
        if (j == K) break;
        long e = k + 1;
        while (e < hi && U[e + 1] == b) ++e;
        s->smooth[j] = e - k <= p - 2 ? 1 : 0;
        s->index[j] = e;
    }
    s->smooth[0] = 0;
    s->smooth[K] = 0;
    s->K = K;
    s->parts = q;
    return 0;
}

// The sample steps of a round, as pieces over the input's spans: piece j
// covers segs[j] consecutive spans; one of several spans is a single sample
// step across them (only across smooth ends), a piece of one span is cut
// into steps[j] equal steps.
// A piece kept from the round before has src, the index of its first
// sample there (its samples and offset values are taken over); a new one
// has src -1.
struct Pieces {
    long *segs = nullptr;
    long *steps = nullptr;
    long *src = nullptr;
    long count = 0;
};

short make_pieces(long K, AllocationStack *local, Pieces *out) {
    out->segs = S_geti1d(K, local);
    out->steps = out->segs ? S_geti1d(K, local) : nullptr;
    out->src = out->steps ? S_geti1d(K, local) : nullptr;
    out->count = 0;
    return out->src ? 0 : 1;
}

void add_piece(Pieces *out, long segs, long steps, long src = -1) {
    out->segs[out->count] = segs;
    out->steps[out->count] = steps;
    out->src[out->count] = src;
    ++out->count;
}

// Offset values stored as pairs of points: entry k is (O, O'') at 2k, 2k + 1.
struct ValueArray {
    Point *v = nullptr;
    OffsetValue get(long k) const { return OffsetValue{v[2 * k], v[2 * k + 1]}; }
    void set(long k, const OffsetValue &x) {
        v[2 * k] = x.O;
        v[2 * k + 1] = x.O2;
    }
};

short make_values(long last, AllocationStack *local, ValueArray *a) {
    a->v = S_getp1d(2 * last + 1, local);
    return a->v ? 0 : 1;
}

// The samples u[0..n] of a round, the sample points Q and the offset's
// values: at each sample from the right (R) and from the left (L, the same
// value inside a span), and at the middle of each step (M).
struct Round {
    long n = 0;
    double *u = nullptr;
    Point *Q = nullptr;
    ValueArray R, L, M;
};

short make_round(long n, AllocationStack *local, Round *r) {
    r->n = n;
    r->u = S_getr1d(n, local);
    r->Q = r->u ? S_getp1d(n, local) : nullptr;
    if (!r->Q || make_values(n, local, &r->R) || make_values(n, local, &r->L)) return 1;
    return make_values(n, local, &r->M);
}

// Pieces first .. first + segs - 1 split into parts runs of spans of about
// equal length in spans, each ended at a span end that is not smooth.
void add_groups(const Spans &s, long first, long segs, long parts, Pieces *out) {
    long start = first;
    for (long i = first + 1; i <= first + segs; ++i) {
        const bool cut = i == first + segs || !s.smooth[i] ||
                         (i - first) * parts / segs != (i - 1 - first) * parts / segs;
        if (!cut) continue;
        add_piece(out, i - start, 1);
        start = i;
    }
}

// The jump of the offset's second derivative at the simple inner knot
// U[r] of a non-rational cubic, from its control points: the third
// derivative is constant on each span, so its jump D is the difference of
// the third-derivative points of the two spans; C'' is continuous, and the
// offset's second derivative O'' = C'' + d n x T'' jumps by
// d n x (D - (T.D) T) / s, with T and s = |C'| from the first-derivative
// points at the knot.
// Returns -1 when the tangent vanishes there.
double cubic_jump(const Curve *curve, long r, double d, const Point &n) {
    const double *U = curve->knt->U;
    const ControlPoint *Pw = curve->pol->Pw;
    auto at = [Pw](long i) {
        return Point{Pw[i].wx, Pw[i].wy, is_absent_z(Pw[i].wz) ? 0.0 : Pw[i].wz};
    };
    // The derivative points Q1_j = 3 (P_{j+1} - P_j) / (U[j+4] - U[j+1]),
    // Q2_j = 2 (Q1_{j+1} - Q1_j) / (U[j+4] - U[j+2]) and
    // Q3_j = (Q2_{j+1} - Q2_j) / (U[j+4] - U[j+3]) of the two spans.
    Point Q1[4], Q2[3];
    for (long i = 0; i < 4; ++i) {
        const long j = r - 4 + i;
        Q1[i] = times(3.0 / (U[j + 4] - U[j + 1]), minus(at(j + 1), at(j)));
    }
    for (long i = 0; i < 3; ++i) {
        const long j = r - 4 + i;
        Q2[i] = times(2.0 / (U[j + 4] - U[j + 2]), minus(Q1[i + 1], Q1[i]));
    }
    const Point left = times(1.0 / (U[r] - U[r - 1]), minus(Q2[1], Q2[0]));
    const Point right = times(1.0 / (U[r + 1] - U[r]), minus(Q2[2], Q2[1]));
    const Point D = minus(right, left);
    const double h = U[r + 1] - U[r - 1];
    const Point C1 =
        plus(times((U[r + 1] - U[r]) / h, Q1[1]), times((U[r] - U[r - 1]) / h, Q1[2]));
    const double s = norm(C1);
    if (!(s > 0.0)) return -1.0;
    const Point T = times(1.0 / s, C1);
    const Point perp = minus(D, times(dot(T, D), T));
    return std::fabs(d) / s * norm(cross(n, perp));
}

// The refined sampling, for method 4 without end derivatives at p >= 3:
// fewer samples than the derivative-bound counts. The input's spans are cut
// into equal parts, at least (p + 1) kFirstSegments in all, and the first
// round has about that many steps, a step running across several parts
// where the input is C2 at their ends, so that the work follows the
// offset's shape rather than the input's span count. Each round
// interpolates the samples at their own parameters and measures the
// difference of the interpolant from the offset on every sample step; a
// piece whose error passes kFitShare x tol gets more steps (a step across
// several parts is split at part ends first, a part is then cut into equal
// steps), until every piece passes. A part never gets more steps than its
// share (1/q, rounded up) of its span's derivative-bound count, nor of
// kSegmentSampleCap; those counts are only formed once a part's steps pass
// its share of the floor they all share (ceil(F 2p)). When a span would
// need more, the rounds run out or a step fails, the caller takes the
// derivative-bound counts (status 1, NERR as on entry); a refused heap
// request ends the approximation (status 2, error 15 kept). On success
// *fit (on local) is the interpolant of the accepted samples *points at
// *t[0..*N], and *fitError the largest measured error.
short refined_fit(Curve *curve, double d, short p, const Point &normal, bool two_d, double tol,
                  double F, Curve *fit, long *N, double **t, Point **points, double *fitError,
                  AllocationStack *local) {
    const ErrorState entry = NERR;
    auto give_up = [&entry]() {
        if (NERR.code == KW_ERR_MEMORY) return static_cast<short>(2);
        NERR = entry;
        return static_cast<short>(1);
    };
    // Parts of the input's spans, at least start in all: the first round
    // has about start steps, and a failing step across several parts is
    // split at part ends before a part is cut into equal steps.
    const long start = static_cast<long>(p + 1) * kFirstSegments;
    Spans s;
    if (domain_spans(curve, start, local, &s)) return give_up();
    const long K = s.K;
    const long q = s.parts;
    // The derivative-bound counts of the input's spans, formed when the
    // steps of a part first pass its share (1/q) of the floor every count
    // reaches; a part's steps stop at its share of its span's count.
    const double floor_count = sample_count(F, 2.0 * p, 0.0);
    // Counts whose sum cannot fit are refused by the full path (error 14)
    // whatever the rounds find: leave it to that path at once.
    if (!(floor_count * static_cast<double>(K / q) <= kCountLimit)) return give_up();
    long *bound = nullptr;
    auto cap = [&](long i, long *c) {
        if (floor_count >= static_cast<double>(kSegmentSampleCap)) {
            *c = kSegmentSampleCap;
            return static_cast<short>(0);
        }
        if (!bound) {
            auto offset_bound = [&](Curve *segment, double *M) {
                return N_curbod(segment, d, M, normal);
            };
            long last = 0, total = 0;
            if (segment_counts(curve, F, 2.0 * p, offset_bound, "N_APPOCS", local, &bound,
                               &last, &total) ||
                last + 1 != K / q)
                return static_cast<short>(1);
        }
        *c = std::min(bound[i / q], kSegmentSampleCap);
        return static_cast<short>(0);
    };
    // More steps for the one-part piece of part i: grown, held to its cap.
    auto grown = [&](long i, long c, long want, long *out) {
        const double share =
            std::min(floor_count, static_cast<double>(kSegmentSampleCap)) / static_cast<double>(q);
        if (static_cast<double>(want) <= share) {
            *out = want;
            return static_cast<short>(0);
        }
        long most = 0;
        if (cap(i, &most)) return static_cast<short>(1);
        most = std::max(1L, (most + q - 1) / q);
        if (c >= most) return static_cast<short>(1);
        *out = std::min(want, most);
        return static_cast<short>(0);
    };
    // The offset at the span ends from both sides, formed once when first
    // asked for: at pieces' ends, and across the inner ends of a step that
    // spans several spans, where the jump of the second derivative enters
    // the error estimate.
    ValueArray endL, endR;
    long *known = S_geti1d(K, local);
    if (!known || make_values(K, local, &endL) || make_values(K, local, &endR))
        return give_up();
    std::fill(known, known + K + 1, 0L);
    auto end_values = [&](long k, OffsetValue *L, OffsetValue *R) {
        if (!known[k]) {
            OffsetValue a, b;
            if (offset_value(curve, s.x[k], KW_SIDE_RIGHT, d, normal, &b)) return static_cast<short>(1);
            if (s.index[k] < 0)
                a = b;
            else if (offset_value(curve, s.x[k], KW_SIDE_LEFT, d, normal, &a))
                return static_cast<short>(1);
            endL.set(k, a);
            endR.set(k, b);
            known[k] = 1;
        }
        *L = endL.get(k);
        *R = endR.get(k);
        return static_cast<short>(0);
    };

    // The jump of the offset's second derivative at span end k, formed
    // once: from the control points of a non-rational cubic, else from the
    // offset on both sides.
    double *jump = S_getr1d(K, local);
    if (!jump) return give_up();
    std::fill(jump, jump + K + 1, -1.0);
    const bool plain_cubic = curve->p == 3 && !U_iscurr(curve);
    auto jump_at = [&](long k, double *J) {
        if (jump[k] < 0.0 && s.index[k] < 0) jump[k] = 0.0;
        if (jump[k] < 0.0 && plain_cubic) jump[k] = cubic_jump(curve, s.index[k], d, normal);
        if (jump[k] < 0.0) {
            OffsetValue L, R;
            if (end_values(k, &L, &R)) return static_cast<short>(1);
            jump[k] = norm(minus(R.O2, L.O2));
        }
        *J = jump[k];
        return static_cast<short>(0);
    };

    Pieces P, next;
    if (make_pieces(K, local, &P) || make_pieces(K, local, &next)) return give_up();
    double *jsum = nullptr;
    int rounds = kRefineRounds;
    {
        add_groups(s, 0, K, start, &P);
        // Every smooth inner span end starts inside a step: the sums of
        // the jumps there, so that a step's share is one difference.
        jsum = S_getr1d(K, local);
        if (!jsum) return give_up();
        jsum[0] = 0.0;
        for (long i = 1; i <= K; ++i) {
            double J = 0.0;
            if (i < K && s.smooth[i] && jump_at(i, &J)) return give_up();
            jsum[i] = jsum[i - 1] + J;
        }
        // A lower start gets the rounds it needs to reach p + 1 steps per
        // span (each round multiplies a failing piece's steps by 1.5 at
        // least).
        for (double c = static_cast<double>(start) / static_cast<double>(K);
             c < static_cast<double>(p + 1); c *= 1.5)
            ++rounds;
    }
    const double budget = kFitShare * tol;
    Round was;
    for (int round = 0; round < rounds; ++round) {
        long n = 0;
        if (total_count(P.steps, P.count - 1, "N_APPOCS", &n)) return give_up();
        Round now;
        if (make_round(n, local, &now)) return give_up();
        // The samples and the offset's values: taken over for kept pieces,
        // evaluated for new ones.
        long k = 0;
        for (long j = 0, first = 0; j < P.count; first += P.segs[j], ++j) {
            const long c = P.segs[j] > 1 ? 1 : P.steps[j];
            if (P.src[j] >= 0) {
                const long from = P.src[j];
                for (long e = 0; e <= c; ++e) {
                    now.u[k + e] = was.u[from + e];
                    now.Q[k + e] = was.Q[from + e];
                    now.R.set(k + e, was.R.get(from + e));
                    now.L.set(k + e, was.L.get(from + e));
                    if (e < c) now.M.set(k + e, was.M.get(from + e));
                }
                k += c;
                continue;
            }
            const double a = s.x[first], b = s.x[first + P.segs[j]];
            OffsetValue L, R;
            if (end_values(first, &L, &R)) return give_up();
            now.u[k] = a;
            now.R.set(k, R);
            now.L.set(k, L);
            const double step = (b - a) / static_cast<double>(c);
            for (long e = 1; e <= c; ++e) {
                const double v = e < c ? a + static_cast<double>(e) * step : b;
                const double w = 0.5 * (now.u[k + e - 1] + v);
                OffsetValue mid;
                if (offset_value(curve, w, KW_SIDE_RIGHT, d, normal, &mid)) return give_up();
                now.M.set(k + e - 1, mid);
                now.u[k + e] = v;
                if (e < c) {
                    if (offset_value(curve, v, KW_SIDE_RIGHT, d, normal, &R)) return give_up();
                    L = R;
                } else if (end_values(first + P.segs[j], &L, &R)) {
                    return give_up();
                }
                now.R.set(k + e, R);
                now.L.set(k + e, L);
            }
            k += c;
        }
        for (long e = 0; e <= n; ++e) {
            now.Q[e] = now.R.get(e).O;
            if (two_d) now.Q[e].z = 0.0;
        }
        KnotVector *knots = S_getknt(n + p + 1, local);
        if (!knots) return give_up();
        N_fitkni(now.u, n, p, knots);
        U_inicur(fit);
        if (N_fitciu(now.Q, n, KW_DATA_POINTS, now.u, knots, p, fit, local)) return give_up();
        bool refined = false;
        double worst = 0.0;
        next.count = 0;
        k = 0;
        for (long j = 0, first = 0; j < P.count; first += P.segs[j], ++j) {
            const long segs = P.segs[j];
            const double jumps =
                segs > 1 ? std::max(0.0, jsum[first + segs - 1] - jsum[first]) : 0.0;
            const long k0 = k;
            double e = 0.0;
            Difference A, M, B;
            if (difference_at(fit, now.u[k], KW_SIDE_RIGHT, now.R.get(k), &A)) return give_up();
            for (long c = 0; c < P.steps[j]; ++c, ++k) {
                const double a = now.u[k], b = now.u[k + 1];
                if (difference_at(fit, 0.5 * (a + b), KW_SIDE_RIGHT, now.M.get(k), &M) ||
                    difference_at(fit, b, KW_SIDE_LEFT, now.L.get(k + 1), &B))
                    return give_up();
                e = std::max(e, interval_error(A, M, B, b - a, jumps));
                A = B;
            }
            worst = std::max(worst, e);
            if (e <= budget) {
                add_piece(&next, segs, P.steps[j], k0);
                continue;
            }
            // The error of a degree-p interpolant falls like h^(p + 1).
            const double grow =
                std::min(4.0, std::max(1.5, std::pow(e / budget, 1.0 / (p + 1.0)) * 1.2));
            const double want = std::ceil(static_cast<double>(P.steps[j]) * grow);
            if (segs > 1 && want < static_cast<double>(segs)) {
                add_groups(s, first, segs, static_cast<long>(want), &next);
            } else if (segs > 1) {
                const long each = static_cast<long>(std::ceil(want / static_cast<double>(segs)));
                for (long i = first; i < first + segs; ++i) {
                    long c = each;
                    if (grown(i, 0, each, &c)) return give_up();
                    add_piece(&next, 1, c);
                }
            } else {
                long c = 0;
                const long w = want < static_cast<double>(kSegmentSampleCap) + 1.0
                                   ? static_cast<long>(want)
                                   : kSegmentSampleCap + 1;
                if (grown(first, P.steps[j], w, &c)) return give_up();
                add_piece(&next, 1, c);
            }
            refined = true;
        }
        if (!refined) {
            *N = n;
            *t = now.u;
            *points = now.Q;
            *fitError = worst;
            return 0;
        }
        was = now;
        std::swap(P, next);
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
    const bool ends = endDerivatives == 1;
    // At the sample parameters and without end derivatives the interpolant
    // and the offset share their parameter, so the difference of the two
    // measures the fit's error directly; cubic and higher fits have a
    // continuous second derivative for the error estimate.
    if (method == kOwnParameters && !ends && p >= 3) {
        Curve fit;
        long n = 0;
        double *t = nullptr;
        Point *points = nullptr;
        double fit_error = 0.0;
        const short found =
            refined_fit(curve, d, p, normal, two_d, tol, F, &fit, &n, &t, &points, &fit_error,
                        local);
        if (found == 2) return 1;
        if (found == 0) {
            // The accepted interpolant is the fit; the knot removal keeps
            // within what its measured error leaves of tol.
            if (two_d) U_cur3t2(&fit);
            U_inicur(out);
            return N_toocrd(&fit, tol - fit_error, 3, 0, out, stack);
        }
    }
    auto bound = [&](Curve *segment, double *M) { return N_curbod(segment, d, M, normal); };
    long *counts = nullptr;
    long last = -1;
    long N = 0;
    if (segment_counts(curve, F, 2.0 * p, bound, name, local, &counts, &last, &N)) return 1;
    double *t = nullptr;
    // The full derivative-bound counts: the segment cap holds here.
    if (check_segment_cap(counts, last, name)) return 1;
    if (curve_parameters(curve, counts, last, N, name, local, &t)) return 1;
    Point *points = S_getp1d(N, local);
    if (!points || offset_samples(curve, t, N, d, normal, two_d, points)) return 1;
    CurveEnds context{curve, CurveEnds::kRaw, 0.0};
    if (ends && method != kOwnParameters) {
        context.scale = CurveEnds::kGivenLength;
        G_dispol(points, N, &context.length);
    }
    CurveFitPlan plan{p, method, ends, two_d, tol, false, knot_range(curve)};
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
