// Point inversion on a curve: a Newton iteration from a given start that
// remembers the nearest point it met, and a global nearest-point search
// that samples the curve span by span (optionally keeping the samples in a
// caller's ClosestPointCache), visits the spans nearest control-point box
// first and searches each between its samples until every remaining box
// lies farther than the nearest point found.
#include <algorithm>
#include <cfloat>

#include "basis/basis_inline.h"
#include "core/overflow_guard.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kPin = "N_GPRPIN";
constexpr const char *kGcp = "N_GPRGCP";

// Iteration limit of the short refinements of the nearest-point search.
constexpr long kShortRefinement = 5;

// Largest overshoot, in parameter ranges, that a step on a closed curve may
// make and still be wrapped back into the domain.
constexpr double kWrapRanges = 100.0;

// Interior samples per span of the nearest-point search, from the degree,
// the span count and whether the curve is rational.
long samples_per_span(short p, long spans, bool rational) {
    if (p <= 1) return 1;
    const long third = p / 3;
    const long r = rational ? 2 : 0;
    if (spans <= 1) return 21 + 4 * third + r;
    if (spans <= 4) return 13 + 2 * third + r;
    if (spans <= 10) return 7 + 2 * third + r;
    if (spans <= 18) return 5 + 2 * third;
    return p <= 3 ? 3 : 5;
}

// The arrays of a cache while it is being built; published into the
// caller's record only when all of them exist.
struct CacheArrays {
    double ***boxes = nullptr;
    double *starts = nullptr;
    Point *centres = nullptr;
    Point *points = nullptr;
    short *filled = nullptr;

    void release(AllocationStack *stack) {
        if (boxes) U_kilr3d(boxes, stack);
        if (starts) U_kilr1d(starts, stack);
        if (centres) U_kilp1d(centres, stack);
        if (points) U_kilp1d(points, stack);
        if (filled) U_kilf1d(filled, stack);
    }
};

// Builds the cache of the curve on the stack: span starts, control-point
// boxes and centroids; no curve point is evaluated. On failure the record
// is left empty and what was allocated for it is released.
short build_cache(Curve *curve, ClosestPointCache *cache, AllocationStack *stack) {
    const ControlPoint *Pw = curve->pol->Pw;
    const short p = curve->p;
    const long m = curve->knt->m;
    const double *U = curve->knt->U;
    long s = 0;
    N_kntnsp(curve->knt, p, &s);
    if (s < 1) return fail(KW_ERR_KNOTS, kGcp);
    const long k = samples_per_span(p, s, U_iscurr(curve) != 0);
    U_inigcp(cache);
    CacheArrays a;
    a.boxes = S_getr3d(s - 1, 1, 2, stack);
    if (a.boxes) a.starts = S_getr1d(s - 1, stack);
    if (a.starts) a.centres = S_getp1d(s - 1, stack);
    if (a.centres) a.filled = S_getf1d(s - 1, stack);
    if (a.filled) a.points = S_getp1d(s * (k + 1), stack);
    if (!a.points) {
        a.release(stack);
        return 1;
    }
    long i = 0;
    for (long j = p; i < s && j < m - p; ++j) {
        if (U[j] == U[j + 1]) continue;
        a.starts[i] = U[j];
        a.filled[i] = 0;
        double **box = a.boxes[i];
        Point centre{0.0, 0.0, 0.0};
        for (long c = j - p; c <= j; ++c) {
            const Point E = euclid(Pw[c]);
            if (c == j - p) {
                box[0][0] = box[1][0] = E.x;
                box[0][1] = box[1][1] = E.y;
                box[0][2] = box[1][2] = E.z;
            } else {
                box[0][0] = std::min(box[0][0], E.x);
                box[0][1] = std::min(box[0][1], E.y);
                box[0][2] = std::min(box[0][2], E.z);
                box[1][0] = std::max(box[1][0], E.x);
                box[1][1] = std::max(box[1][1], E.y);
                box[1][2] = std::max(box[1][2], E.z);
            }
            update(1.0, E, centre);
        }
        a.centres[i] = times(1.0 / static_cast<double>(p + 1), centre);
        ++i;
    }
    cache->boxes = a.boxes;
    cache->starts = a.starts;
    cache->centres = a.centres;
    cache->points = a.points;
    cache->filled = a.filled;
    // The counts go in last: a cache whose counts are set is complete.
    cache->samples = k;
    cache->spans = s;
    return 0;
}

// The nearest-point search over a built cache.
class NearestSearch {
public:
    // The boxes are read from the element block of the 3-D array, where
    // the six values of span i lie contiguously: lowest x, y, z, then
    // highest x, y, z.
    NearestSearch(Curve *curve, ClosestPointCache *cache, const Point &P)
        : curve_(curve), c_(cache), box_(cache->boxes[0][0]), P_(P), k1_(cache->samples + 1) {}

    double end_of(long i) const {
        return i + 1 < c_->spans ? c_->starts[i + 1] : curve_->knt->U[curve_->knt->m];
    }

    // Parameter of sample g (global index).
    double parameter(long g) const {
        long i = g / k1_;
        long j = g - i * k1_;
        if (i >= c_->spans) {
            i = c_->spans - 1;
            j = k1_;
        }
        if (j == k1_) return end_of(i);
        const double a = c_->starts[i];
        return a + static_cast<double>(j) * (end_of(i) - a) / static_cast<double>(k1_);
    }

    // Evaluates the samples of span i unless that was done before; samples
    // shared with an already sampled neighbour exist and are skipped.
    short sample(long i) {
        if (c_->filled[i]) return 0;
        long first = i * k1_;
        long last = (i + 1) * k1_;
        if (i > 0 && c_->filled[i - 1]) ++first;
        if (i + 1 < c_->spans && c_->filled[i + 1]) --last;
        for (long g = first; g <= last; ++g)
            if (N_curevn(curve_, parameter(g), KW_SIDE_RIGHT, &c_->points[g])) return 1;
        c_->filled[i] = 1;
        return 0;
    }

    double sample_distance(long g) const { return squared_distance(P_, c_->points[g]); }

    long span_first(long i) const { return i * k1_; }
    long span_last(long i) const { return (i + 1) * k1_; }

private:
    Curve *curve_;
    ClosestPointCache *c_;
    const double *box_;
    Point P_;
    long k1_;
};

// ---- the search between samples ------------------------------------------
//
// The samples of a span can miss a foot that lies between them. Every span
// whose control-point box lies nearer to P than the distance found is
// searched between its samples: its Bezier segment is halved recursively,
// pieces whose box lies that far or farther are dropped, so are pieces of a
// polynomial curve on which the distance has no stationary point, and the
// inversion runs from the middle of every piece that survives to a small
// size; a nearer foot replaces the result.

// Spans whose bounds and visiting order fit in the frame of the search.
constexpr long kFrameSpans = 256;

// Halvings of a span's Bezier segment in the search between samples.
constexpr int kBetweenSamplesDepth = 4;
// Relative size below which a Bernstein coefficient's sign is not trusted,
// and the count of sign changes that stands for "two or more".
constexpr double kCoefficientRounding = 1e-12;
constexpr int kManyChanges = 2;

// Squared distance from P to a box (lowest x, y, z, then highest x, y, z).
// The gaps are formed with max instructions, without branches.
inline double box_distance2(const double *b, const Point &P) {
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    const __m128d pxy = _mm_loadu_pd(&P.x);
    const __m128d gxy = _mm_max_pd(
        _mm_max_pd(_mm_sub_pd(_mm_loadu_pd(b), pxy), _mm_sub_pd(pxy, _mm_loadu_pd(b + 3))), zero);
    const __m128d gz = _mm_max_sd(
        _mm_max_sd(_mm_sub_sd(_mm_load_sd(b + 2), _mm_load_sd(&P.z)),
                   _mm_sub_sd(_mm_load_sd(&P.z), _mm_load_sd(b + 5))),
        zero);
    const __m128d sxy = _mm_mul_pd(gxy, gxy);
    const double xy = _mm_cvtsd_f64(_mm_add_sd(sxy, _mm_unpackhi_pd(sxy, sxy)));
    const double z = _mm_cvtsd_f64(gz);
    return xy + z * z;
#else
    auto gap = [](double v, double lo, double hi) {
        return v < lo ? lo - v : (v > hi ? v - hi : 0.0);
    };
    const double gx = gap(P.x, b[0], b[3]);
    const double gy = gap(P.y, b[1], b[4]);
    const double gz = gap(P.z, b[2], b[5]);
    return gx * gx + gy * gy + gz * gz;
#endif
}

// The Euclidean box of the p+1 control points Q, and its squared diagonal.
double piece_box(const ControlPoint *Q, short p, double *b) {
    for (short j = 0; j <= p; ++j) {
        const Point e = euclid(Q[j]);
        if (j == 0) {
            b[0] = b[3] = e.x;
            b[1] = b[4] = e.y;
            b[2] = b[5] = e.z;
            continue;
        }
        b[0] = std::min(b[0], e.x);
        b[1] = std::min(b[1], e.y);
        b[2] = std::min(b[2], e.z);
        b[3] = std::max(b[3], e.x);
        b[4] = std::max(b[4], e.y);
        b[5] = std::max(b[5], e.z);
    }
    const double dx = b[3] - b[0], dy = b[4] - b[1], dz = b[5] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// The Bezier control points B[0..p] of the span [U[j], U[j+1]) of a curve:
// B[i] is the blossom of the span's control points P[j-p..j] at a = U[j]
// (p - i times) and b = U[j+1] (i times), by the de Boor triangle whose
// levels 1..p-i use a and the levels after them b. Each level r, entry k
// combines entries k-1 and k of level r-1 with the ratio (t - U[g]) /
// (U[g+p+1-r] - U[g]), g = j-p+k. The levels in a are the same for every
// i, so they are formed once, in place in level (p+1 points); B[p-r]
// continues from level r in work (p+1 points).
void span_segment(const Curve *curve, long j, ControlPoint *B, ControlPoint *level,
                  ControlPoint *work) {
    const short p = curve->p;
    const double *U = curve->knt->U;
    const ControlPoint *P = curve->pol->Pw;
    const double a = U[j], b = U[j + 1];
    for (short k = 0; k <= p; ++k) level[k] = P[j - p + k];
    for (short r = 0; r <= p; ++r) {
        if (r > 0) {
            for (short k = p; k >= r; --k) {
                const long g = j - p + k;
                const double alpha = (a - U[g]) / (U[g + p + 1 - r] - U[g]);
                level[k] = combine(1.0 - alpha, level[k - 1], alpha, level[k]);
            }
        }
        for (short k = r; k <= p; ++k) work[k] = level[k];
        for (short s = static_cast<short>(r + 1); s <= p; ++s) {
            for (short k = p; k >= s; --k) {
                const long g = j - p + k;
                const double beta = (b - U[g]) / (U[g + p + 1 - s] - U[g]);
                work[k] = combine(1.0 - beta, work[k - 1], beta, work[k]);
            }
        }
        B[p - r] = work[p];
    }
}

class BetweenSamples {
public:
    // foot: the best point (*u, *point) is a converged inversion.
    BetweenSamples(Curve *curve, double eps1, double eps2, const Point &P, double *u,
                   Point *point, bool foot)
        : curve_(curve), eps1_(std::max(eps1, 0.0)), eps2_(eps2), P_(P), u_(u), point_(point),
          foot_(foot), rational_(U_iscurr(curve) != 0) {
        set_best();
        // Binomial coefficients C(p-1, i) and C(p, j) of the products of
        // the derivative's and the segment's Bernstein bases.
        const short p = curve->p;
        lower_[0] = 1.0;
        for (short i = 1; i < p; ++i) lower_[i] = lower_[i - 1] * (p - i) / i;
        upper_[0] = 1.0;
        for (short j = 1; j <= p; ++j) upper_[j] = upper_[j - 1] * (p + 1 - j) / j;
    }

    // Searches span i, [a, b] from the knot index j of its start.
    void span(long j, double a, double b) {
        // The span lies in the hull of its own control points too: a span
        // that cannot be nearer needs no Bezier segment.
        const ControlPoint *S = curve_->pol->Pw + (j - curve_->p);
        if (!hull_may_be_nearer(S, curve_->p)) return;
        ControlPoint *B = rows_[0];
        span_segment(curve_, j, B, rows_[kBetweenSamplesDepth + 1],
                     rows_[kBetweenSamplesDepth + 2]);
        piece(B, 0, a, b);
    }

    // An inversion from parameter t; a nearer converged foot replaces the
    // best.
    void start(double t) { invert(t); }

    bool improved() const { return improved_; }
    // Every piece that could hold a point nearer than the best by more than
    // eps1 was searched to the end: no inversion at the last halving failed.
    bool settled() const { return !unsettled_; }
    // The squared distance below which a span's box must lie to be searched.
    double reach2() const {
        const double reach = best_ - eps1_;
        return reach > 0.0 ? reach * reach : 0.0;
    }

private:
    // A piece can hold a point nearer than the best by more than eps1 only
    // when its box lies nearer than that and some control point lies
    // nearer than that along the direction from P to the best point (the
    // piece lies in the hull of its control points).
    bool may_be_nearer(const ControlPoint *Q, short p, const double *box) const {
        const double reach = best_ - eps1_;
        if (!(reach > 0.0)) return false;
        if (!(box_distance2(box, P_) < reach * reach)) return false;
        return hull_may_be_nearer(Q, p);
    }

    // Some control point lies nearer than best - eps1 along the direction
    // from P to the best point.
    bool hull_may_be_nearer(const ControlPoint *Q, short p) const {
        const double reach = best_ - eps1_;
        for (short j = 0; j <= p; ++j)
            if (dot(minus(euclid(Q[j]), P_), toward_) < reach) return true;
        return false;
    }

    // Sign changes of the derivative of the squared distance, C' . (C -
    // P), on a polynomial piece, counted on its Bernstein coefficients of
    // degree 2p - 1 (the products of the derivative's control points
    // Q[i+1] - Q[i] and the differences Q[j] - P, weighted by binomials, up
    // to a positive factor); a coefficient within its rounding of zero, or
    // a rational curve, counts as many (kManyChanges). The number of
    // stationary points inside the piece is at most the count: none when it
    // is 0, and exactly one when it is 1.
    int sign_changes(const ControlPoint *Q, short p) const {
        if (rational_) return kManyChanges;
        Point e[kMaxDegree + 1];
        Point dq[kMaxDegree];
        for (short j = 0; j <= p; ++j) e[j] = minus(euclid(Q[j]), P_);
        for (short i = 0; i < p; ++i) dq[i] = minus(e[i + 1], e[i]);
        int sign = 0;
        int changes = 0;
        for (int k = 0; k <= 2 * p - 1; ++k) {
            double sum = 0.0;
            double size = 0.0;
            for (int i = std::max(0, k - p); i <= std::min(p - 1, k); ++i) {
                const double t = lower_[i] * upper_[k - i] * dot(dq[i], e[k - i]);
                sum += t;
                size += std::fabs(t);
            }
            if (!(std::fabs(sum) > kCoefficientRounding * size)) return kManyChanges;
            const int here = sum > 0.0 ? 1 : -1;
            if (sign != 0 && here != sign && ++changes > 1) return kManyChanges;
            sign = here;
        }
        return changes;
    }

    // A piece can be dropped when the distance has no stationary point
    // inside it (its nearest point is an end, which the neighbouring pieces
    // or the samples at the span's ends hold), or only one while the best
    // point is a converged foot strictly inside it: that point is the one.
    bool nothing_new(const ControlPoint *Q, short p, double t0, double t1) const {
        const int changes = sign_changes(Q, p);
        if (changes == 0) return true;
        return changes == 1 && foot_ && t0 < *u_ && *u_ < t1;
    }

    void piece(ControlPoint *Q, int depth, double t0, double t1) {
        const short p = curve_->p;
        double box[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        const double diagonal2 = piece_box(Q, p, box);
        if (!may_be_nearer(Q, p, box)) return;
        if (nothing_new(Q, p, t0, t1)) return;
        const double mid = 0.5 * (t0 + t1);
        if (depth >= kBetweenSamplesDepth || diagonal2 <= eps1_ * eps1_) {
            // The piece may hold stationary points besides the best one
            // (the sign test counted two or more, or could not count on a
            // rational piece): inversions decide, even when the best point
            // lies in it: from its middle, and where the test counted more
            // than one stationary point (on a polynomial piece) from its
            // ends and quarters too.
            invert(mid, true);
            if (!rational_ && sign_changes(Q, p) > 1)
                for (double x : {0.0, 0.25, 0.75, 1.0}) invert(t0 + x * (t1 - t0));
            return;
        }
        // de Casteljau at 0.5: the left half into the next row, the right
        // half in place of Q.
        ControlPoint *L = rows_[depth + 1];
        L[0] = Q[0];
        for (short k = 1; k <= p; ++k) {
            for (short i = 0; i <= p - k; ++i) Q[i] = combine(0.5, Q[i], 0.5, Q[i + 1]);
            L[k] = Q[0];
        }
        piece(L, depth + 1, t0, mid);
        piece(Q, depth + 1, mid, t1);
    }

    // needed: the inversion is the last word on a piece (a failure leaves
    // the search unsettled).
    void invert(double t, bool needed = false) {
        double v = t;
        Point Q;
        if (N_gprpin(curve_, t, eps1_, eps2_, &v, &Q, P_) != 0) {
            unsettled_ = unsettled_ || needed;
            return;
        }
        if (!(squared_distance(P_, Q) < best_ * best_)) return;
        *u_ = v;
        *point_ = Q;
        set_best();
        improved_ = true;
        foot_ = true;
    }

    // The best distance and the unit direction from P towards the best
    // point (any unit vector when P lies on the curve).
    void set_best() {
        const Point r = minus(*point_, P_);
        best_ = norm(r);
        toward_ = best_ > 0.0 ? times(1.0 / best_, r) : Point{1.0, 0.0, 0.0};
    }

    Curve *curve_;
    double eps1_, eps2_;
    Point P_;
    double *u_;
    Point *point_;
    double best_ = 0.0;
    Point toward_{1.0, 0.0, 0.0};
    bool improved_ = false;
    bool unsettled_ = false;
    bool foot_;
    bool rational_;
    double lower_[kMaxDegree];
    double upper_[kMaxDegree + 1];
    ControlPoint rows_[kBetweenSamplesDepth + 3][kMaxDegree + 1];
};

// The squared distance from P to each span's box into bound (DBL_MAX for
// a span whose box grown by dmax >= 0 does not contain P); returns the
// span of the smallest bound, -1 when every span is left out. The loop
// without a radius has no branch: the smallest bound is kept by selects.
long span_bounds(const double *boxes, long s, const Point &P, double dmax, double *bound) {
    long first = 0;
    double least = DBL_MAX;
    if (dmax >= 0.0) {
        for (long i = 0; i < s; ++i) {
            const double *b = boxes + 6 * i;
            const bool outside = P.x < b[0] - dmax || P.x > b[3] + dmax || P.y < b[1] - dmax ||
                                 P.y > b[4] + dmax || P.z < b[2] - dmax || P.z > b[5] + dmax;
            bound[i] = outside ? DBL_MAX : box_distance2(b, P);
        }
        for (long i = 0; i < s; ++i) {
            const bool lower = bound[i] < least;
            least = lower ? bound[i] : least;
            first = lower ? i : first;
        }
    } else {
        for (long i = 0; i < s; ++i) {
            const double d2 = box_distance2(boxes + 6 * i, P);
            bound[i] = d2;
            const bool lower = d2 < least;
            least = lower ? d2 : least;
            first = lower ? i : first;
        }
    }
    return least < DBL_MAX ? first : -1;
}

// The knot interval [*lo, *hi] of the span of t (the end span when t lies
// outside the spans' range, which then does not hold t).
void knot_interval(const double *U, long m, short p, double t, double *lo, double *hi) {
    const long s = find_span(U, m, p, t, KW_SIDE_RIGHT);
    *lo = U[s];
    *hi = U[s + 1];
}

// Knot index of the start a of a non-empty span: the last knot equal to a.
// Span i starts at knot index p + i when no interior knot repeats before
// it, which is checked first.
long span_knot(const Curve *curve, long i, double a) {
    const double *U = curve->knt->U;
    const long j = curve->p + i;
    if (j + 1 <= curve->knt->m && U[j] == a && U[j + 1] > a) return j;
    return static_cast<long>(std::upper_bound(U, U + curve->knt->m + 1, a) - U) - 1;
}

}  // namespace

extern "C" {

short N_gprpin(Curve *curve, double u0, double eps1, double eps2, double *u, Point *point,
               Point P) {
    const double *U = curve->knt->U;
    const long m = curve->knt->m;
    const short p = curve->p;
    const double lo = U[0];
    const double hi = U[m];
    const bool closed = curve_closed(curve);
    const bool linear = p == 1;
    const double range = hi - lo;
    double t = u0;
    double best = DBL_MAX;
    // The nearest iterate used, its point and the step last taken from it.
    double bestT = u0;
    Point bestQ{0.0, 0.0, 0.0};
    double bestStep = 0.0;
    // t lies on a corner knot.
    // Whether the start is one is found out only when it matters.
    bool atCorner = false;
    bool startTested = false;
    bool fromLeft = false;  // a step from the left landed on it
    double knotLo = 1.0;
    double knotHi = 0.0;
    long refused = 0;
    const double sizeP = norm(P);
    Point D[3];
    Point L[3];
    for (long k = 0; k < ITLIM; ++k) {
        if (N_curder(curve, t, KW_SIDE_RIGHT, 2, D)) return 1;
        if (linear) D[2] = Point{0.0, 0.0, 0.0};
        const Point r = minus(D[0], P);
        double f = dot(D[1], r);
        double speed = norm(D[1]);
        const double d = norm(r);
        // As near as the nearest point met, within the rounding of d: the
        // outputs take the latest such iterate.
        const bool nearest = d < best || d - best <= distance_margin(norm(D[0]), sizeP);
        if (!nearest) {
            // An iterate farther than the best is not used: the step taken
            // from the best is halved and tried again from there. The step
            // goes downhill to first order, so once the halved step would
            // move the point by no more than eps1 (half the chord to this
            // iterate) the best point is the answer.
            bestStep *= 0.5;
            atCorner = false;
            fromLeft = false;
            if (0.5 * norm(minus(D[0], bestQ)) <= eps1) return 0;
            t = bestT + bestStep;
            if (closed) t = wrap_into(t, lo, hi, range);
            continue;
        }
        *u = t;
        *point = D[0];
        bestQ = D[0];
        best = std::min(best, d);
        if (d <= eps1) return 0;
        if (quotient_unsafe(f, speed * d)) return fail(KW_ERR_ITERATION, kPin);
        const double cosine = std::fabs(f) / (speed * d);
        if (cosine <= eps2) return 0;
        const Point *E = D;
        if (!startTested) {
            startTested = true;
            atCorner = f >= 0.0 && corner_knot_at(U, m, p, t);
        }
        if (atCorner && (f >= 0.0 || fromLeft)) {
            // On a knot where the curve may turn a corner the one-sided
            // derivatives decide. A step that arrived from the left stays on
            // the left piece while the distance grows into the knot there
            // (the foot of that piece lies behind); otherwise the right-hand
            // side is tried, and the left-hand one when the distance grows
            // to the right. Growing on both sides is a corner minimum.
            if (N_curder(curve, t, KW_SIDE_LEFT, 2, L)) return 1;
            if (linear) L[2] = Point{0.0, 0.0, 0.0};
            const double fl = dot(L[1], r);
            if (fl > 0.0 && (fromLeft || f >= 0.0)) {
                f = fl;
                speed = norm(L[1]);
                E = L;
            } else if (f >= 0.0) {
                return 0;
            }
        }
        atCorner = false;
        fromLeft = false;
        bestT = t;
        // The Newton denominator; where it is not positive (P beyond the
        // centre of curvature) Newton would head for a distance maximum,
        // and the Gauss-Newton value |Q'|^2 takes its place. No minimum
        // lies there, so a Gauss-Newton step too short to leave (eps1 or
        // less in model space) is lengthened to the distance d; a step
        // that then lands farther is halved back.
        double den = dot(E[2], r) + speed * speed;
        const bool concave = !(den > 0.0);
        if (concave) den = speed * speed;
        if (quotient_unsafe(f, den)) return fail(KW_ERR_ITERATION, kPin);
        double move = -f / den;
        if (concave && std::fabs(move) * speed <= eps1) move = f > 0.0 ? -d / speed : d / speed;
        const double t_old = t;
        t = t_old + move;
        // A step stops on the first corner knot it would cross. No knot
        // lies strictly between two parameters of one knot interval, the
        // one last found (empty at first).
        double knot = 0.0;
        if (!(t_old >= knotLo && t_old <= knotHi)) knot_interval(U, m, p, t_old, &knotLo, &knotHi);
        if (!(t >= knotLo && t <= knotHi)) {
            if (corner_knot_between(U, m, p, t_old, t, &knot)) {
                fromLeft = knot > t_old;
                t = knot;
                atCorner = true;
            }
            knotHi = knotLo - 1.0;
        }
        bestStep = t - t_old;
        if (!closed) {
            if (t < lo) t = lo;
            if (t > hi) t = hi;
            bestStep = t - t_old;
        } else if (t < lo || t > hi) {
            const double over = t < lo ? lo - t : t - hi;
            if (kWrapRanges * range > over) {
                t = wrap_into(t, lo, hi, range);
                refused = 0;
            } else {
                // A step of more than kWrapRanges ranges says nothing of
                // where the foot lies: it is refused, and the next try is
                // half a range in its direction, which the halving from the
                // best point brings back if it lands farther. A refused step
                // is no step taken, so the step-length stop does not apply.
                if (refused >= 2) return fail(KW_ERR_ITERATION, kPin);
                ++refused;
                bestStep = move > 0.0 ? 0.5 * range : -0.5 * range;
                t = wrap_into(t_old + bestStep, lo, hi, range);
                continue;
            }
        } else {
            refused = 0;
        }
        // The step as taken, before wrapping: a step of about a whole range
        // on a closed curve lands near its start but has not converged.
        if (std::fabs(bestStep) * speed <= eps1) return 0;
    }
    return fail(KW_ERR_ITERATION, kPin);
}

short N_gprgcp(Curve *curve, double dmax, double eps1, double eps2, ClosestPointCache *cache,
               double *u, Point *point, short *found, AllocationStack *stack, Point P) {
    LocalStack local;
    const ErrorState entry = NERR;
    *found = 0;
    if (check_curve_shape(curve, kGcp)) return 1;
    ClosestPointCache own;
    U_inigcp(&own);
    ClosestPointCache *c = cache ? cache : &own;
    if (c->spans < 0 || c->samples < 0) {
        if (build_cache(curve, c, cache ? stack : local.get())) return 1;
    }
    const long s = c->spans;
    // The bounds and the visiting order live in the call's frame for
    // curves of up to kFrameSpans spans, on the local stack beyond.
    double boundFrame[kFrameSpans];
    long orderFrame[kFrameSpans];
    double *bound = boundFrame;
    long *order = orderFrame;
    if (s > kFrameSpans) {
        bound = S_getr1d(s - 1, local);
        if (!bound) return 1;
        order = S_geti1d(s - 1, local);
        if (!order) return 1;
    }
    NearestSearch search(curve, c, P);

    // The squared distance from P to each span's control-point box bounds
    // the span's distance from below (the span lies in the hull of its
    // control points); spans outside the search radius are left out.
    const long first = span_bounds(c->boxes[0][0], s, P, dmax, bound);
    if (first < 0) return 0;

    // The nearest sample of the span of the nearest box, refined.
    if (search.sample(first)) return 1;
    long g = search.span_first(first);
    for (long k = g + 1; k <= search.span_last(first); ++k)
        if (search.sample_distance(k) < search.sample_distance(g)) g = k;
    *u = search.parameter(g);
    *point = c->points[g];
    short status = 0;
    {
        double v = *u;
        Point Q = *point;
        {
            SettingGuard<long> limit(ITLIM);
            ITLIM = kShortRefinement;
            status = N_gprpin(curve, v, eps1, eps2, &v, &Q, P);
        }
        if (status) status = N_gprpin(curve, v, eps1, eps2, &v, &Q, P);
        if (squared_distance(P, Q) <= squared_distance(P, *point)) {
            *u = v;
            *point = Q;
        }
    }

    // Spans nearest box first, while a box lies nearer than the best
    // distance (less eps1): a sample nearer than the best starts an
    // inversion, then the span is searched between its samples. Every span
    // left lies too far once the nearest remaining box does.
    BetweenSamples between(curve, eps1, eps2, P, u, point, status == 0);
    long n = 0;
    const double reach2 = between.reach2();
    for (long i = 0; i < s; ++i) {
        order[n] = i;
        n += bound[i] < reach2 ? 1 : 0;
    }
    if (n > 1) {
        std::sort(order, order + n, [bound](long a, long b) {
            return bound[a] < bound[b] || (bound[a] == bound[b] && a < b);
        });
    }
    for (long r = 0; r < n; ++r) {
        const long i = order[r];
        if (!(bound[i] < between.reach2())) break;
        if (search.sample(i)) return 1;
        for (long k = search.span_first(i); k <= search.span_last(i); ++k)
            if (search.sample_distance(k) < between.reach2()) between.start(search.parameter(k));
        between.span(span_knot(curve, i, c->starts[i]), c->starts[i], search.end_of(i));
    }
    // A failed first refinement is no failure of the search when a nearer
    // foot was found later, or when every piece that could hold a point
    // nearer than the answer by more than eps1 was searched to the end.
    if (between.improved() || between.settled()) status = 0;
    if (dmax >= 0.0) {
        if (norm(minus(P, *point)) <= dmax) {
            *found = 1;
            status = 0;
        }
    } else {
        *found = 1;
    }
    // Failed inner inversions of a search that succeeds leave no error.
    if (status == 0) NERR = entry;
    return status;
}

}  // extern "C"
