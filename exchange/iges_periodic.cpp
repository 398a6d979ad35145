// Periodic curve and surface entities unwrapped into the open form of the
// B-spline entities: the knots are extended periodically beyond both ends
// and the control points by wrap-around copies. Every degree, count and
// run length is checked before the arrays are read or allocated.
#include <algorithm>
#include <climits>

#include "core/arith_inline.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kPnk = "N_IGSPNK";
constexpr const char *kPnc = "N_IGSPNC";

// The length of the run of equal knots ending at index last, counted
// downward and stopped at index 0.
long end_run(const double *T, long last) {
    // The last knot counts itself, so the result is at least 1. Knots ending in 3, 4, 4 give 2.
    // The comparison is exact: knots that differ by rounding are not one run.
    long s = 1;
    while (last - s >= 0 && T[last - s] == T[last]) ++s;
    return s;
}

// A periodic direction of degree M over points 0..K: M >= 2, K >= M, and
// K + 2M + 2 countable.
bool periodic_ok(long K, short M) { return M > 1 && K >= M && K <= LONG_MAX - 2 * M - 2; }

// The front count c and the last index e of the copies behind.
void wrap_counts(short p, long s, long *c, long *e) {
    *c = (p - s + 1) / 2;
    *e = ((p + s) % 2) ? *c - 1 : *c;
}

// For a = 3, c = 1, e = 1 the points 0 1 2 3 become 3 0 1 2 3 0 1.
template <class E>
void wrap(long a, long c, long e, const E *in, E *out) {
    // Going downward keeps unread points intact even if in and out are the same array, since each
    // point moves up by c.
    for (long i = a; i >= 0; --i) out[c + i] = in[i];
    // The front takes the last c points from their shifted places, so this must follow the shift
    // and needs c <= a + 1.
    for (long i = 0; i < c; ++i) out[i] = out[a + 1 + i];
    // The order must be upward: e can reach a + 1, and then the last step reads the copy that the
    // first one wrote.
    for (long i = 0; i <= e; ++i) out[c + a + 1 + i] = out[c + i];
}

// A periodic direction's knots: s, the knot array on the stack and K'.
struct Unwrapped {
    long s = 0;
    long K = 0;
    double *knots = nullptr;
};

short unwrap_knots(long K, short M, double *T, AllocationStack *stack, Unwrapped *u) {
    // The run is measured at the end of the base period, T[M + K]. A run longer than M is turned
    // down by N_igspnk.
    u->s = end_run(T, M + K);
    // This is the last knot index, K' + M + 1 with K' = K + M - s. For K = 4, M = 3, s = 1 it is
    // 10, and K' is 6.
    const long count = K + 2 * M - u->s + 1;
    u->knots = S_getr1d(count, stack);
    if (!u->knots) return 1;
    long mout = 0;
    if (N_igspnk(K, M, T + M, u->s, u->knots, &mout)) return 1;
    u->K = K + M - u->s;
    return 0;
}

}  // namespace

extern "C" {

// Only the K + 1 knots of one period are read. With p = 2, s = 1 and T0 = 0 1 3 4 the result is -3
// -1 0 1 3 4 5 7, and mout = 7.
short N_igspnk(long K, short p, double *T0, long s, double *out, long *mout) {
    if (p <= 1 || s <= 0 || s > p || K < 1) return fail(KW_ERR_ARGUMENT, kPnk);
    double *X = out;
    for (long i = 0; i <= K; ++i) X[p + i] = T0[i];
    // Knots before the start repeat the spans at the end of the period, walking backwards. When K
    // < p the later steps read knots this loop has already written, so the order matters.
    for (long i = 0; i < p; ++i) X[p - 1 - i] = X[p - i] - (X[p + K - i] - X[p + K - i - 1]);
    // The end knot already occurs s times, so p - s + 1 knots are added, using the spans from the
    // start of the period.
    for (long i = 0; i <= p - s; ++i) X[p + K + 1 + i] = X[p + K + i] + (X[p + i + 1] - X[p + i]);
    *mout = K + 2 * p - s + 1;
    return 0;
}

// kind tells the element type of both arrays: 1 for Point, any other value for ControlPoint. out
// needs room for a + p - s + 2 elements.
short N_igspnc(long a, short p, void *in, short kind, long s, long *nout, void *out) {
    if (p <= 1 || s <= 0 || s > p) return fail(KW_ERR_ARGUMENT, kPnc);
    long c = 0, e = 0;
    // The copies in front and behind add up to c + e + 1 = p - s + 1. For p = 3, s = 1 gives c =
    // 1, e = 1, and s = 2 gives c = 1, e = 0.
    wrap_counts(p, s, &c, &e);
    // The front copies come from the a + 1 given points, so there must be at least c of them.
    if (a < std::max(0L, c - 1)) return fail(KW_ERR_ARGUMENT, kPnc);
    if (kind == 1)
        wrap(a, c, e, static_cast<const Point *>(in), static_cast<Point *>(out));
    else
        wrap(a, c, e, static_cast<const ControlPoint *>(in), static_cast<ControlPoint *>(out));
    *nout = a + p - s + 1;
    return 0;
}

short N_igspcn(long K, short M, double *T, double *W, Point *P, short periodic, long *Kout,
               double **Tout, double **Wout, Point **Pout, AllocationStack *stack) {
    constexpr const char *kName = "N_IGSPCN";
    if (periodic != 1 || !periodic_ok(K, M)) return fail(KW_ERR_ARGUMENT, kName);
    Unwrapped u;
    if (unwrap_knots(K, M, T, stack, &u)) return 1;
    double *weights = S_getr1d(u.K, stack);
    Point *points = weights ? S_getp1d(u.K, stack) : nullptr;
    if (!points) return 1;
    long nout = 0;
    // A run as long as the degree makes K' equal to K, so the points and weights are taken over
    // unchanged.
    if (u.s == M) {
        std::copy(W, W + K + 1, weights);
        std::copy(P, P + K + 1, points);
    } else if (std::all_of(W + 1, W + K + 1, [&](double w) { return w == W[1]; })) {
        if (N_igspnc(K - 1, M, P + 1, 1, u.s, &nout, points)) return 1;
        std::fill(weights, weights + u.K + 1, W[1]);
    } else {
        LocalStack local;
        ControlPoint *line = S_getc1d(K - 1, local);
        ControlPoint *wrapped = line ? S_getc1d(u.K, local) : nullptr;
        if (!wrapped) return 1;
        // The homogeneous form carries each weight through the wrap together with its point.
        for (long i = 1; i <= K; ++i) A_weight(W[i], P[i], &line[i - 1]);
        if (N_igspnc(K - 1, M, line, 2, u.s, &nout, wrapped)) return 1;
        for (long i = 0; i <= u.K; ++i) A_mapcpt(wrapped[i], &points[i], &weights[i]);
    }
    *Kout = u.K;
    *Tout = u.knots;
    *Wout = weights;
    *Pout = points;
    return 0;
}

short N_igspsn(long K1, long K2, short M1, short M2, double *S, double *T, double **W, Point **P,
               short direction, short periodic, long *K1out, long *K2out, double **Sout,
               double **Tout, double ***Wout, Point ***Pout, AllocationStack *stack) {
    constexpr const char *kName = "N_IGSPSN";
    if (periodic != 1) return fail(KW_ERR_ARGUMENT, kName);
    if (direction < 1 || direction > 3) return fail(KW_ERR_OPTION, kName);
    const bool in_u = direction != 2, in_v = direction != 1;
    if (K1 < 0 || K2 < 0 || (in_u && !periodic_ok(K1, M1)) || (in_v && !periodic_ok(K2, M2)))
        return fail(KW_ERR_ARGUMENT, kName);
    // A run is at least 1, so K + M - 1 is the largest K' possible. This bounds the net size
    // before the knots are read.
    const long K1n = in_u ? K1 + M1 - 1 : K1, K2n = in_v ? K2 + M2 - 1 : K2;
    if (K1 == LONG_MAX || K1n + 1 > LONG_MAX / (K2n + 1)) return fail(KW_ERR_ARGUMENT, kName);
    // Weights that all equal W[0][0] exactly are treated as non-rational, and store writes that
    // common value back.
    bool rational = false;
    for (long i = 0; i <= K1; ++i)
        for (long j = 0; j <= K2; ++j)
            if (W[i][j] != W[0][0]) rational = true;

    Unwrapped u, v;
    u.K = K1;
    v.K = K2;
    // Knots are returned just for an unwrapped direction. For the other one the knot output is not
    // assigned, and its K is passed on.
    if (in_u) {
        if (unwrap_knots(K1, M1, S, stack, &u)) return 1;
        *Sout = u.knots;
        *K1out = u.K;
    } else {
        *K1out = K1;
    }
    if (in_v) {
        if (unwrap_knots(K2, M2, T, stack, &v)) return 1;
        *Tout = v.knots;
        *K2out = v.K;
    } else {
        *K2out = K2;
    }
    double **weights = S_getr2d(u.K, v.K, stack);
    if (!weights) return 1;
    *Wout = weights;
    Point **points = S_getp2d(u.K, v.K, stack);
    if (!points) return 1;
    *Pout = points;
    LocalStack local;
    // Both buffers serve both directions, before and after wrapping, so they take the largest last
    // index of the four.
    const long longest = std::max(std::max(u.K, v.K), std::max(K1, K2));
    ControlPoint *line = S_getc1d(longest, local);
    ControlPoint *wrapped = line ? S_getc1d(longest, local) : nullptr;
    if (!wrapped) return 1;

    // The homogeneous form of entity point (i, j), weighted when rational.
    const auto entity = [&](long i, long j) {
        ControlPoint C;
        A_weight(rational ? W[i][j] : 1.0, P[i][j], &C);
        return C;
    };
    // Wraps line[0..a] when the direction's run is shorter than its
    // degree, else copies it: wrapped[0..K'].
    const auto unwrap_line = [&](long a, short M, long s) {
        // Called with a = K - 1 here, the wrap ends at index K', which is why nout is not used.
        if (s < M) {
            long nout = 0;
            return N_igspnc(a, M, line, 2, s, &nout, wrapped);
        }
        std::copy(line, line + a + 1, wrapped);
        return short(0);
    };
    const auto store = [&](long i, long j, const ControlPoint &C) {
        if (rational) {
            A_mapcpt(C, &points[i][j], &weights[i][j]);
        } else {
            // entity used weight 1 in this case, so the homogeneous coordinates are already the
            // plain ones and need no division.
            points[i][j] = Point{C.wx, C.wy, C.wz};
            weights[i][j] = W[0][0];
        }
    };

    ControlPoint **middle = nullptr;  // the u-unwrapped net of selector 3
    if (in_u) {
        // Point 0 is dropped exactly when the line will be wrapped, matching the choice in
        // unwrap_line.
        const long skip = u.s < M1 ? 1 : 0;
        if (in_v) {
            middle = S_getc2d(u.K, v.K, stack);
            if (!middle) return 1;
        }
        for (long j = 0; j <= K2; ++j) {
            for (long i = skip; i <= K1; ++i) line[i - skip] = entity(i, j);
            if (unwrap_line(K1 - skip, M1, u.s)) return 1;
            // For selector 3 the result waits in middle, because the v pass still has to wrap its
            // rows.
            for (long i = 0; i <= u.K; ++i) {
                if (middle) middle[i][j] = wrapped[i];
                else store(i, j, wrapped[i]);
            }
        }
    }
    if (in_v) {
        const long skip = v.s < M2 ? 1 : 0;
        // u.K is the unwrapped count for selector 3 and plain K1 for selector 2, so this covers
        // all rows of the final net.
        for (long i = 0; i <= u.K; ++i) {
            for (long j = skip; j <= K2; ++j) line[j - skip] = middle ? middle[i][j] : entity(i, j);
            if (unwrap_line(K2 - skip, M2, v.s)) return 1;
            for (long j = 0; j <= v.K; ++j) store(i, j, wrapped[j]);
        }
    }
    return 0;
}

}  // extern "C"
