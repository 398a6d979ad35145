// Point inversion on a curve: a Newton iteration from a given start that
// remembers the nearest point it met, and a global nearest-point search
// that samples the curve span by span (optionally keeping the samples in a
// caller's ClosestPointCache) and refines the three best samples.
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

    // P lies outside the span's box grown by r in some coordinate.
    bool outside_box(long i, double r) const {
        const double *b = box_ + 6 * i;
        return P_.x < b[0] - r || P_.x > b[3] + r || P_.y < b[1] - r || P_.y > b[4] + r ||
               P_.z < b[2] - r || P_.z > b[5] + r;
    }

    // The first span from i on (s when none) whose candidate flag is set.
    static long next_candidate(const short *candidate, long i, long s) {
        while (i < s && !candidate[i]) ++i;
        return i;
    }

    // The first candidate span from i on (s when none) whose box grown by r
    // contains P; the candidates passed over fail the box test and lose
    // their flags.
    long next_inside(short *candidate, long i, long s, double r) const {
        for (; i < s; ++i) {
            if (!candidate[i]) continue;
            if (!outside_box(i, r)) return i;
            candidate[i] = 0;
        }
        return s;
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

// The nearest samples met so far, best first: a new one enters at its rank
// only when strictly nearer than the one it displaces.
struct Nearest {
    static constexpr int kSlots = 3;
    double e[kSlots] = {DBL_MAX, DBL_MAX, DBL_MAX};
    long g[kSlots] = {-1, -1, -1};

    void offer(double d, long index, int slots) {
        if (!(d < e[slots - 1])) return;
        int r = slots - 1;
        while (r > 0 && d < e[r - 1]) {
            e[r] = e[r - 1];
            g[r] = g[r - 1];
            --r;
        }
        e[r] = d;
        g[r] = index;
    }
};

// The two spans of smallest centroid distance, best first: a value equal
// to the first ranks second, one not strictly below the second is dropped.
struct SpanRank {
    long first = -1;
    long second = -1;
    double d1 = DBL_MAX;
    double d2 = DBL_MAX;

    void offer(double v, long i) {
        if (!(v < d2)) return;
        if (v < d1) {
            second = first;
            d2 = d1;
            first = i;
            d1 = v;
        } else {
            second = i;
            d2 = v;
        }
    }
};

// Offers every span's squared centroid distance to rank, in span order.
// Two distances are formed at once (lane by lane the operations of
// squared_distance); only a pair with a value below the current second is
// offered, which is all that offer would keep.
void rank_all_spans(const Point *centres, long s, const Point &P, SpanRank &rank) {
    long i = 0;
#if defined(__SSE2__)
    const __m128d px = _mm_set1_pd(P.x);
    const __m128d py = _mm_set1_pd(P.y);
    const __m128d pz = _mm_set1_pd(P.z);
    for (; i + 1 < s; i += 2) {
        const Point &a = centres[i];
        const Point &b = centres[i + 1];
        const __m128d axy = _mm_loadu_pd(&a.x);
        const __m128d bxy = _mm_loadu_pd(&b.x);
        const __m128d dx = _mm_sub_pd(px, _mm_unpacklo_pd(axy, bxy));
        const __m128d dy = _mm_sub_pd(py, _mm_unpackhi_pd(axy, bxy));
        const __m128d dz = _mm_sub_pd(pz, _mm_set_pd(b.z, a.z));
        const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)),
                                     _mm_mul_pd(dz, dz));
        if (_mm_movemask_pd(_mm_cmplt_pd(v, _mm_set1_pd(rank.d2))) == 0) continue;
        rank.offer(_mm_cvtsd_f64(v), i);
        rank.offer(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)), i + 1);
    }
#endif
    for (; i < s; ++i) rank.offer(squared_distance(P, centres[i]), i);
}

// ---- the search between samples ------------------------------------------
//
// The samples of a span can miss a foot that lies between them. After the
// sampled search, every candidate span whose control-point box lies nearer
// to P than the distance found is searched again, nearest box first: its
// Bezier segment is halved recursively, pieces whose box lies that far or
// farther are dropped, and the inversion runs from the middle of every
// piece that survives to a small size; a nearer foot replaces the result.

// Halvings of a span's Bezier segment in the search between samples.
constexpr int kBetweenSamplesDepth = 4;
// Candidate spans ordered by their box distance; any beyond these are
// searched afterwards in span order.
constexpr int kOrderedSpans = 32;

// Squared distance from P to a box (lowest x, y, z, then highest x, y, z).
double box_distance2(const double *b, const Point &P) {
    auto gap = [](double v, double lo, double hi) {
        return v < lo ? lo - v : (v > hi ? v - hi : 0.0);
    };
    const double gx = gap(P.x, b[0], b[3]);
    const double gy = gap(P.y, b[1], b[4]);
    const double gz = gap(P.z, b[2], b[5]);
    return gx * gx + gy * gy + gz * gz;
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
    BetweenSamples(Curve *curve, double eps1, double eps2, const Point &P, double *u,
                   Point *point)
        : curve_(curve), eps1_(std::max(eps1, 0.0)), eps2_(eps2), P_(P), u_(u), point_(point) {
        set_best();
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

    bool improved() const { return improved_; }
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

    void piece(ControlPoint *Q, int depth, double t0, double t1) {
        const short p = curve_->p;
        double box[6];
        const double diagonal2 = piece_box(Q, p, box);
        if (!may_be_nearer(Q, p, box)) return;
        const double mid = 0.5 * (t0 + t1);
        if (depth >= kBetweenSamplesDepth || diagonal2 <= eps1_ * eps1_) {
            // The piece that holds the best point would lead back to it.
            if (!(t0 <= *u_ && *u_ <= t1)) invert(mid);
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

    void invert(double t) {
        double v = t;
        Point Q;
        if (N_gprpin(curve_, t, eps1_, eps2_, &v, &Q, P_) != 0) return;
        if (!(squared_distance(P_, Q) < best_ * best_)) return;
        *u_ = v;
        *point_ = Q;
        set_best();
        improved_ = true;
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
    ControlPoint rows_[kBetweenSamplesDepth + 3][kMaxDegree + 1];
};

// One refinement by the point inversion, started at a sample.
struct Refined {
    double u = 0.0;
    Point point{0.0, 0.0, 0.0};
    short status = 1;
};

// The search between samples over the spans of a built cache that the
// radius dmax admits (all when dmax < 0), nearest box first; true when it
// found a nearer foot (written to u and point).
//
// The spans it looks at are those the sampled search kept: the two best
// and those whose candidate flags survived it. Every other span failed the
// radius test, or (without a radius) the box test with a radius of at
// least the nearest sample distance, which the distance found does not
// exceed: their boxes lie too far.
bool search_between_samples(Curve *curve, const ClosestPointCache *c,
                            const NearestSearch &search, const short *candidate, long first,
                            long second, double eps1, double eps2, const Point &P, double *u,
                            Point *point) {
    const long s = c->spans;
    const double *boxes = c->boxes[0][0];
    BetweenSamples between(curve, eps1, eps2, P, u, point);
    const double reach2 = between.reach2();
    long order[kOrderedSpans];
    double dist[kOrderedSpans];
    int ordered = 0;
    long overflow = -1;  // first candidate span that did not fit the order
    auto kept = [&](long i) { return candidate[i] != 0 || i == first || i == second; };
    for (long i = 0; i < s; ++i) {
        if (!kept(i)) continue;
        const double d2 = box_distance2(boxes + 6 * i, P);
        if (!(d2 < reach2)) continue;
        if (ordered == kOrderedSpans) {
            if (overflow < 0) overflow = i;
            continue;
        }
        int r = ordered++;
        while (r > 0 && d2 < dist[r - 1]) {
            order[r] = order[r - 1];
            dist[r] = dist[r - 1];
            --r;
        }
        order[r] = i;
        dist[r] = d2;
    }
    if (ordered == 0) return false;
    // Knot index of each span's start: spans are the non-empty knot
    // intervals from index p on, in order.
    auto knot_index = [&](long i) {
        const double *U = curve->knt->U;
        long j = curve->p;
        for (long k = 0;; ++j) {
            if (U[j] == U[j + 1]) continue;
            if (k++ == i) return j;
        }
    };
    for (int r = 0; r < ordered; ++r) {
        const long i = order[r];
        if (!(dist[r] < between.reach2())) break;
        between.span(knot_index(i), c->starts[i], search.end_of(i));
    }
    if (overflow >= 0) {
        for (long i = overflow; i < s; ++i) {
            if (!kept(i)) continue;
            bool done = false;
            for (int r = 0; r < ordered && !done; ++r) done = order[r] == i;
            if (done || !(box_distance2(boxes + 6 * i, P) < between.reach2())) continue;
            between.span(knot_index(i), c->starts[i], search.end_of(i));
        }
    }
    return between.improved();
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
    // t lies on a corner knot; unknown for the start until tested.
    bool atCorner = corner_knot_at(U, m, p, u0);
    bool fromLeft = false;  // a step from the left landed on it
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
        // A step stops on the first corner knot it would cross.
        double knot = 0.0;
        if (corner_knot_between(U, m, p, t_old, t, &knot)) {
            fromLeft = knot > t_old;
            t = knot;
            atCorner = true;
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
                if (refused >= 2) return fail(KW_ERR_ITERATION, kPin);
                t = t_old;
                ++refused;
            }
        } else {
            refused = 0;
        }
        if (std::fabs(t - t_old) * speed <= eps1) return 0;
    }
    return fail(KW_ERR_ITERATION, kPin);
}

short N_gprgcp(Curve *curve, double dmax, double eps1, double eps2, ClosestPointCache *cache,
               double *u, Point *point, short *found, AllocationStack *stack, Point P) {
    LocalStack local;
    *found = 0;
    if (check_curve_shape(curve, kGcp)) return 1;
    ClosestPointCache own;
    U_inigcp(&own);
    ClosestPointCache *c = cache ? cache : &own;
    if (c->spans < 0 || c->samples < 0) {
        if (build_cache(curve, c, cache ? stack : local.get())) return 1;
    }
    const long s = c->spans;
    short *candidate = S_getf1d(s - 1, local);
    if (!candidate) return 1;
    NearestSearch search(curve, c, P);

    // Rank the spans by the distance of their control-point centroids.
    std::fill(candidate, candidate + s, short{1});
    SpanRank rank;
    if (dmax >= 0.0) {
        for (long i = 0; i < s; ++i) {
            if (search.outside_box(i, dmax)) {
                candidate[i] = 0;
                continue;
            }
            rank.offer(squared_distance(P, c->centres[i]), i);
        }
    } else {
        rank_all_spans(c->centres, s, P, rank);
    }
    const long first = rank.first;
    const long second = rank.second;
    if (first < 0) return 0;

    // All samples of the best span, and of the second best without the one
    // it shares with the best.
    Nearest best;
    if (search.sample(first)) return 1;
    for (long g = search.span_first(first); g <= search.span_last(first); ++g)
        best.offer(search.sample_distance(g), g, 2);
    candidate[first] = 0;
    if (second >= 0) {
        if (search.sample(second)) return 1;
        long g0 = search.span_first(second);
        long g1 = search.span_last(second);
        if (second == first + 1) ++g0;
        if (second == first - 1) --g1;
        for (long g = g0; g <= g1; ++g) best.offer(search.sample_distance(g), g, 2);
        candidate[second] = 0;
    }

    // The remaining spans that can still hold a nearer sample: without a
    // search radius, those whose box grown by the nearest sample distance
    // contains P.
    double radius = std::sqrt(best.e[0]);
    for (long i = 0; i < s; ++i) {
        i = dmax < 0.0 ? search.next_inside(candidate, i, s, radius)
                       : search.next_candidate(candidate, i, s);
        if (i >= s) break;
        if (search.sample(i)) return 1;
        long g0 = search.span_first(i);
        long g1 = search.span_last(i);
        if (i > 0 && !candidate[i - 1]) ++g0;
        if (i + 1 < s) --g1;
        for (long g = g0; g <= g1; ++g) best.offer(search.sample_distance(g), g, 3);
        radius = std::sqrt(best.e[0]);
    }

    // Short refinements from the best samples, then the winner.
    const int starts = best.g[2] >= 0 ? 3 : 2;
    Refined result[3];
    {
        SettingGuard<long> limit(ITLIM);
        ITLIM = kShortRefinement;
        for (int r = 0; r < starts; ++r) {
            result[r].u = search.parameter(best.g[r]);
            result[r].point = c->points[best.g[r]];
            result[r].status =
                N_gprpin(curve, result[r].u, eps1, eps2, &result[r].u, &result[r].point, P);
        }
    }
    double e[3];
    for (int r = 0; r < starts; ++r) e[r] = squared_distance(P, result[r].point);
    int w = 1;
    if (starts == 3 && e[2] < e[0] && e[2] < e[1])
        w = 2;
    else if (e[0] < e[1])
        w = 0;
    *u = result[w].u;
    *point = result[w].point;
    short status = result[w].status;
    if (status) status = N_gprpin(curve, result[w].u, eps1, eps2, u, point, P);
    if (search_between_samples(curve, c, search, candidate, first, second, eps1, eps2, P, u,
                               point))
        status = 0;
    if (dmax >= 0.0) {
        if (norm(minus(P, *point)) <= dmax) {
            *found = 1;
            status = 0;
        }
    } else {
        *found = 1;
    }
    return status;
}

}  // extern "C"
