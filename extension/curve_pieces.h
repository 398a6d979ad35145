// The pieces a curve extension adds beyond an end, written once for every
// extension and move routine: the tangent-line piece, the reflected end
// portion, the continued end polynomial, the arc-length search from an end,
// the knot-spacing guard and the frame that keeps an in-place input intact
// on failure.
#ifndef KNOTWORK_EXTENSION_CURVE_PIECES_H
#define KNOTWORK_EXTENSION_CURVE_PIECES_H

#include <cmath>

#include "core/arith_inline.h"
#include "core/geom_inline.h"
#include "tools/tool_support.h"

namespace knotwork::detail::ext {

// Cuts, mirrors and joins keep this fraction of the knot range away from
// neighbouring knots.
constexpr double kKnotTol = 1e-6;
// The share of the largest control point coordinate within which the
// removals after a continued piece may move the curve: rounding, never a
// visible change of the old curve.
constexpr double kJointRounding = 1e-13;
// Relative accuracies of whole and partial arc lengths.
constexpr double kWholeLengthAcc = 0.01;
constexpr double kPartLengthAcc = 0.005;
// Relative tolerance of the arc-length search, and its refinements.
constexpr double kSearchTol = 0.05;
// The relative tolerance a mirrored piece's length is searched to, so
// that its true length keeps within kSearchTol: less the accuracy of the
// measured lengths and a margin for their rounding.
constexpr double kMirrorAim = kSearchTol - kPartLengthAcc - 0.015;
constexpr int kSearchRefinements = 4;
// The refinements the search may take in all before it gives up, and the
// relative rounding below which its bracket cannot narrow.
constexpr int kSearchIterations = 200;
constexpr double kRounding = 4.0 * 2.220446049250313e-16;
// Relative tolerance of the length of a continued end polynomial, and the
// trial pieces its search may build.
constexpr double kLengthTol = 0.03;
// A trial piece is accepted when its measured length is this close to the
// target: the tolerance less the accuracies of the piece's measured length
// and of the whole length a fractional target is taken from, so that the
// true length keeps within kLengthTol.
constexpr double kLengthAim = kLengthTol - kPartLengthAcc - kWholeLengthAcc;
constexpr int kLengthPasses = 200;
// A mirrored piece longer than this fraction of the curve is split off in
// steps of the second constant.
constexpr double kSplitStep = 0.4671;

// The sizes and raw arrays of a curve.
struct Raw {
    long n = 0;
    short p = 0;
    long m = 0;
    ControlPoint *P = nullptr;
    double *U = nullptr;
};
inline Raw raw_of(const Curve *c) { return Raw{c->pol->n, c->p, c->knt->m, c->pol->Pw, c->knt->U}; }

// The argument checks every curve extension starts with: the record's
// sizes, markers and knots under the routine's name, and a degree of at
// least 1.
short check_extension_input(Curve *c, const char *name);

// Arc length of c over [a, b] with the relative accuracy acc.
short arc_length(Curve *c, double a, double b, double acc, double *length);

// The parameter at which the arc length measured from the chosen end
// reaches D (within the search tolerance), stepping by du from the end and
// refining a bracket by false position (Illinois after the first plain
// steps) until the length is met within the relative tolerance tol. The far end stops the search only when
// the length there is still at most D. Error 11 under name when the
// relative test cannot divide by D, 12 when the bracket narrows to
// rounding with the length unmet.
short arc_search(Curve *c, bool start, double D, double du, const char *name, double *ue,
                 double tol = kSearchTol);

// The mirrored end portion up to ue: ue moved off a knot closer than the
// spacing guard allows, its span s and multiplicity r.
struct Reflection {
    double ue = 0.0;
    long s = 0;
    long r = 0;
};
short spacing_guard(Curve *c, bool start, double ue, Reflection *out);

// The reflected piece: mirrors the end portion [end, ref.ue] through the
// plane normal to the end tangent and joins it on in reverse order, the
// outermost p+1 knots being `outer`. Builds into target (prepared on the
// two stacks by the usual protocol); error 17 under name for a zero end leg.
short build_reflected(Curve *in, bool start, const Reflection &ref, double outer, Curve *out,
                      AllocationStack *e, AllocationStack *f, const char *name);

// The tangent-line piece: the end leg's unit direction (outwards) and its
// length; error 17 under name when the leg has zero length.
struct EndLeg {
    Point t{0, 0, 0};
    double l = 0.0;
};
short end_leg(const Raw &c, bool start, const char *name, EndLeg *leg);

// Builds the tangent-line piece with its new end point at distance d along
// the leg and p+1 new end knots `outer`.
short build_tangent(Curve *in, bool start, const EndLeg &leg, double d, double outer,
                    Curve *out, AllocationStack *e, AllocationStack *f, const char *name);

// The mirrored extension to a parameter in steps: first to the parameter
// `first`, then on to `second` (the end piece of the first result mirrored
// up to it), then `repeats` more pieces, each the mirror image of the whole
// piece before it; the last end knots become `outer` when repeats > 0 and
// outer is a number. joint receives the end knot of the first step.
short curve_mirror_chain(Curve *in, bool start, double first, double second, long repeats,
                         double outer, Curve *out, AllocationStack *e, AllocationStack *f,
                         const char *name, double *joint);

// The tangent-line piece that reaches the parameter u beyond the chosen
// end and leaves the joint at the curve's own end speed: the new end point
// lies at |C'(end)| times the parameter distance along the end tangent.
short extend_tangent_to(Curve *in, bool start, double u, Curve *out, AllocationStack *e,
                        AllocationStack *f, const char *name);

// A search for the argument x > 0 at which a length growing with x meets
// a target D: x grows until the length passes D, then the bracket is
// narrowed by false position, with halving when one end of the bracket
// stays put twice in a row. A trial without a length (its piece could not
// be built) counts as too long.
class LengthBracket {
public:
    explicit LengthBracket(double D) : D_(D) {}
    // Records the trial x: its length L when measured, else too long.
    void record(double x, double L, bool measured) {
        const bool longer = !measured || L > D_;
        const int side = longer ? 1 : -1;
        stale_ = side == last_side_ ? stale_ + 1 : 0;
        last_side_ = side;
        if (longer) {
            bracketed_ = true;
            hi_ = x;
            Lhi_ = L;
            hi_measured_ = measured;
        } else {
            lo_ = x;
            Llo_ = L;
        }
    }
    bool bracketed() const { return bracketed_; }
    // The next trial once bracketed; false when the bracket cannot narrow.
    bool next(double *x) const {
        double t = 0.5 * (lo_ + hi_);
        if (hi_measured_ && stale_ < 2 && Lhi_ > Llo_)
            t = lo_ + (D_ - Llo_) * (hi_ - lo_) / (Lhi_ - Llo_);
        if (!(t > lo_ && t < hi_)) t = 0.5 * (lo_ + hi_);
        if (!(t > lo_ && t < hi_)) return false;
        *x = t;
        return true;
    }

private:
    double D_;
    double lo_ = 0.0, Llo_ = 0.0, hi_ = 0.0, Lhi_ = 0.0;
    bool bracketed_ = false, hi_measured_ = false;
    int last_side_ = 0, stale_ = 0;
};

// The continued end polynomial: h = 0 asks for the length matching with
// target length D (measured within kLengthAim, by a bracketing search),
// h > 0 for one piece of parameter length h (error 5 at once for a weight
// outside [WMIN, WMAX]). A piece the overflow guard refuses, and a length
// the search cannot meet, are error 11 (5 when new weights kept it from
// the length). The joint and the knots inserted for the construction are
// removed afterwards as far as they go within joint_tolerance (unless
// removals is false: an evaluation needs the piece, not its knots).
short build_continued(Curve *in, bool start, double h, double D, Curve *out, AllocationStack *e,
                      AllocationStack *f, const char *name, bool removals = true);

// The tolerance of the knot removals that follow a continued piece on the
// curve c: MTOL, but no more than kJointRounding times c's largest
// Euclidean control point coordinate.
double joint_tolerance(const Raw &c);

// The count k of knots equal to the inner knot x of the end span (p for a
// curve without interior knots).
long end_run(const Raw &c, bool start, double *x);

// Differences of the end Bezier segment of W (k = 0..p) about the joint:
// Dk[k] = sum_j (-1)^j C(k, j) W[j steps from the end], that is the k-th
// derivative outwards times h0^k (p-k)!/p!; homogeneous, markers kept.
void end_differences(const Raw &W, bool start, long **C, ControlPoint *Dk);

// The points 1..orders steps from the joint of the end polynomial
// continued over an interval `ratio` times the end segment's length, so
// that derivatives 1..orders agree: Q[p-k] at the start, Q[k-1] at the end.
// False, with Q unchanged, when the overflow guard refuses a product or sum
// on the way (the points grow like ratio^orders).
bool continue_points(const ControlPoint *Dk, long **C, short p, short orders, double ratio,
                     bool start, ControlPoint *Q);

// The number of whole steps split off a mirrored reach beyond the
// threshold, and the reach left for the first extension (in
// (threshold - step, threshold]). Counted in closed form, so that a reach
// far beyond the step is answered at once; a count beyond the range of long
// is capped there (no result of that size can be allocated).
inline long split_steps(double reach, double threshold, double step, double *first) {
    if (!(reach > threshold)) {
        *first = reach;
        return 0;
    }
    const double count = std::ceil((reach - threshold) / step);
    constexpr double kMaxSteps = 1e15;
    if (!(count < kMaxSteps)) {
        *first = threshold;
        return static_cast<long>(kMaxSteps);
    }
    long steps = static_cast<long>(count);
    double left = reach - count * step;
    // Rounding of the closed form: keep the first reach in its interval.
    while (left > threshold) {
        left -= step;
        ++steps;
    }
    while (steps > 0 && left + step <= threshold) {
        left += step;
        --steps;
    }
    *first = left;
    return steps;
}

// The layout of `times` mirror images of the end piece of a line of n + 1
// control points (degree p, knots U[0..m]) from the knot `joint` of
// multiplicity p to the chosen end: each image adds q points (knots); nn
// and mm are the result's highest point and knot indices (a count beyond
// the range of long asks for what no allocation gives). False when joint
// is no p-fold interior knot.
struct MirrorLayout {
    long q = 0, nn = 0, mm = 0;
};
bool mirror_layout(const double *U, long m, short p, long n, bool start, long times, double joint,
                   MirrorLayout *out);

// The knots V[0..L.mm] of those images: U, then per image the end knot p
// times as the new joint, the piece's interior knots mirrored and the
// mirrored joint p + 1 times.
void mirror_knots(const double *U, long m, short p, bool start, long times, const MirrorLayout &L,
                  double *V);

// Adds `times` more pieces beyond the chosen end of in, each the mirror
// image of the piece before it through the plane normal to the end tangent
// at the end reached so far; the first mirrored piece is in's own end piece
// from the knot `joint` (of multiplicity p) to the end. Every piece carries
// the same knots, so the result grows linearly with `times` and is
// allocated once. Error 17 under name for a zero end leg; a result too
// large to allocate is refused by its allocation (error 15).
short mirror_end_piece(Curve *in, bool start, long times, double joint, Curve *out,
                       AllocationStack *e, AllocationStack *f, const char *name);

// The rigid motion (M2 M1)^q, M1 and M2 the reflections in two planes
// n.x = c (unit normals), written as two reflections: first in (n1, c1),
// then in (nq, cq). Two reflections are a rotation about the line the
// planes share (by twice their angle) or, for parallel planes, a
// translation (by twice their distance); the q-th power is the pair whose
// second plane is turned q times as far (shifted q times as far). A q
// beyond 2^53 is not a whole number any more: its angle is then rounding,
// as the parameter it came from is.
struct MirrorPower {
    Point n1{0, 0, 0};
    double c1 = 0.0;
    Point nq{0, 0, 0};
    double cq = 0.0;
};
MirrorPower mirror_power(const Point &n1, double c1, const Point &n2, double c2, double q);

// The plane through the Euclidean point of joint normal to the leg from
// inner: false for a leg of zero length.
bool leg_plane(const ControlPoint &joint, const ControlPoint &inner, Point *n, double *c);

// The motion applied to a homogeneous control point (to its Euclidean point,
// the weight kept; markers kept).
ControlPoint apply_power(const MirrorPower &M, const ControlPoint &P);

// The end u of a mirrored chain, far beyond the base whose knots V[0..m]
// hold the first joint J1 and, one piece on, the second joint (the base
// is a leftover piece, one step and one mirror image of it): u ends a whole
// number of pieces past J1, and every second piece past J1 repeats the one
// two before under the same motion, so u is the image, under that motion
// taken q times, of x: the second joint or the end of the base, approached
// from the domain's side. k1 and k2 are the first knot indices of the two
// joints (their control points are k1 - 1 and k2 - 1).
struct ChainReduction {
    long k1 = 0, k2 = 0;
    double q = 0.0;
    double x = 0.0;
};
ChainReduction reduce_on_chain(const double *V, long m, bool start, double J1, double u);

inline void init_record(Curve *c) { U_inicur(c); }
inline void init_record(Surface *s) { U_inisur(s); }
inline bool is_empty(Curve *c) { return U_iscurn(c) != 0; }
inline bool is_empty(Surface *s) { return U_issurn(s) != 0; }

// A chain of extensions: the first into out, then `steps` more in place on
// it. In place on the input the chain is built in a scratch record on the
// input's stack and installed only when it is complete, so a failure
// leaves the input as it was.
template <class R, class First, class Next>
short chain(R *in, R *out, long steps, AllocationStack *e, AllocationStack *f, const First &first,
            const Next &next) {
    if (out != in) {
        if (first(out, f)) return 1;
        for (long i = 1; i <= steps; ++i)
            if (next(out, i, f)) return 1;
        return 0;
    }
    R scratch;
    init_record(&scratch);
    short status = first(&scratch, e);
    for (long i = 1; status == 0 && i <= steps; ++i) status = next(&scratch, i, e);
    if (status) {
        if (!is_empty(&scratch)) release_parts(&scratch, e);
        return 1;
    }
    release_parts(in, e);
    *in = scratch;
    return 0;
}

// x moved onto the first of the interior knots U[p+1..m-p-1] nearest to
// it when that one lies closer than tol; otherwise x itself.
inline double snap_to_interior_knot(const double *U, long m, long p, double x, double tol,
                                    bool *snapped = nullptr) {
    long best = -1;
    double dist = 0.0;
    for (long j = p + 1; j <= m - p - 1; ++j) {
        const double d = x > U[j] ? x - U[j] : U[j] - x;
        if (best < 0 || d < dist) {
            best = j;
            dist = d;
        }
    }
    const bool snap = best >= 0 && dist < tol;
    if (snapped) *snapped = snap;
    return snap ? U[best] : x;
}

// Runs body() and, when it succeeds, puts back the error state found on
// entry: the searches and knot removals on the way may tolerate a failure
// that records an error, and a success leaves NERR as it found it.
template <class Body> short keeping_error_state(const Body &body) {
    const ErrorState before = NERR;
    const short status = body();
    if (status == 0) NERR = before;
    return status;
}

// Checks that a value is a finite double.
inline bool is_finite(double x) { return x - x == 0.0; }

}  // namespace knotwork::detail::ext

#endif
