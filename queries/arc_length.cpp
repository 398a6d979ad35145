// Arc length of curves: the length between two parameters (lines by their
// chord, circular arcs by angle times radius, other curves segment by
// segment), and the parameter and point at a given fraction of the length.
#include <algorithm>
#include <cfloat>

#include "basis/basis_inline.h"
#include "basis/bezier_halving.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCle = "N_GPRCLE";
constexpr const char *kPal = "N_GPRPAL";
constexpr const char *kBez = "L_BEZLEN";

// Shape tolerance of the length measurement, relative to the piece's size.
constexpr double kShapeFactor = 1e-9;
constexpr double kPi = 3.141592653589793;
// The rounding floor of a length accuracy: 2^-40 (about 9.1e-13) times the
// curve's size. Below it the sum of the piece lengths gains nothing from
// more halvings (its own rounding is of that order), so a smaller accuracy
// works as this floor.
constexpr double kAccuracyFloor = 9.094947017729282e-13;

// Trial measurements of the final bisection with a relative tolerance are
// taken absolutely, to this fraction of the absolute tolerance, so that
// they are accurate well within the tolerance the bisection stops at.
constexpr double kTrialFraction = 0.1;

// What the measuring step of the Bezier walk tells the walk.
enum WalkStep : short { kContinue = 0, kFailed = 1, kStop = 2 };

// Hands every Bezier segment of the curve to measure(Q, ua, ub), Q its
// p+1 control points and [ua, ub] its knot interval, by inserting knots
// into a moving window of control points (only the points of the current
// segment are computed). Returns 1 on failure, 0 otherwise (also after
// measure asked to stop).
template <class Measure>
short bezier_walk(Curve *curve, AllocationStack *stack, const char *name, Measure &&measure) {
    long n = 0, m = 0;
    ControlPoint *P = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(curve, &n, &P, &p, &m, &U);
    ControlPoint *seg = S_getc1d(p, stack);
    if (!seg) return 1;
    ControlPoint *next = S_getc1d(p, stack);
    if (!next) return 1;
    double *alpha = S_getr1d(p, stack);
    if (!alpha) return 1;
    for (long j = 0; j <= p; ++j) seg[j] = P[j];
    long a = p, b = p + 1;
    while (b < m) {
        const long i = b;
        while (b < m && U[b] == U[b + 1]) ++b;
        const long mult = b - i + 1;
        const long r = p - mult;
        if (r > 0) {
            const double numer = U[b] - U[a];
            for (long j = p; j >= mult + 1; --j) alpha[j - mult - 1] = numer / (U[a + j] - U[a]);
            for (long j = 1; j <= r; ++j) {
                const long s = mult + j;
                for (long k = p; k >= s; --k) {
                    const double al = alpha[k - s];
                    seg[k] = combine(al, seg[k], 1.0 - al, seg[k - 1]);
                }
                next[r - j] = seg[p];
            }
        }
        const short step = measure(seg, U[a], U[b]);
        if (step == kFailed) return 1;
        if (step == kStop) return 0;
        if (b < m) {
            if (r < 0) return fail(KW_ERR_KNOTS, name);
            for (long j = 0; j < r; ++j) seg[j] = next[j];
            for (long j = r; j <= p; ++j) seg[j] = P[b - p + j];
            a = b;
            ++b;
        }
    }
    return 0;
}

// One scratch block for the halvings of every Bezier segment that a call
// measures (B_arclen would take one per segment).
ControlPoint *length_scratch(short p, AllocationStack *stack) {
    return S_getc1d(halving_scratch(p, kLengthHalvings) - 1, stack);
}

// The Euclidean control points of a straight curve progress along its
// chord vector in order (up to the rounding of their projections), so that
// the curve covers the chord once and its length is the chord's. Points
// that run back make the curve cover part of the segment twice.
bool runs_in_order(const Curve *curve, const Point &chord) {
    const ControlPoint *P = curve->pol->Pw;
    const long n = curve->pol->n;
    const Point E0 = euclid(P[0]);
    const double scale = norm(chord);
    const double size0 = norm(E0);
    double previous = 0.0;
    double size_previous = size0;
    for (long i = 1; i <= n; ++i) {
        const Point E = euclid(P[i]);
        const double s = dot(minus(E, E0), chord);
        const double size = norm(E);
        const double margin = 4.0 * DBL_EPSILON * (size + size_previous + size0) * scale;
        if (s < previous - margin) return false;
        previous = std::max(previous, s);
        size_previous = size;
    }
    return true;
}

// The length of a whole curve (a piece already extracted): closed forms
// for lines whose control points run in order and for arcs, else Bezier
// segment lengths within the accuracy.
short piece_length(Curve *piece, double tol, short mode, double *length, AllocationStack *stack) {
    double size = 0.0;
    if (N_curext(piece, &size)) return 1;
    Point P1, P2, P3, P4;
    double radius = 0.0, sweep = 0.0;
    short type = KW_SHAPE_NONE;
    if (N_curtyp(piece, size * kShapeFactor, &P1, &P2, &P3, &P4, &radius, &sweep, &type)) return 1;
    if (type == KW_SHAPE_LINE && runs_in_order(piece, P2)) {
        *length = norm(P2);
        return 0;
    }
    if (type == KW_SHAPE_CIRCLE) {
        *length = sweep / 180.0 * kPi * radius;
        return 0;
    }
    double accuracy = 0.0;
    if (mode == 1)
        accuracy = tol;
    else if (mode == 2)
        accuracy = size * tol;
    else
        return fail(KW_ERR_OPTION, kCle);
    if (accuracy >= 0.0) accuracy = std::max(accuracy, kAccuracyFloor * size);
    long spans = 0;
    N_kntnsp(piece->knt, piece->p, &spans);
    const double share = accuracy / static_cast<double>(spans > 0 ? spans : 1);
    const short p = piece->p;
    ControlPoint *work = length_scratch(p, stack);
    if (!work) return 1;
    double total = 0.0;
    if (bezier_walk(piece, stack, kCle, [&](ControlPoint *Q, double, double) -> short {
            double l = 0.0;
            if (bezier_arc_length(Q, p, share, &l, work)) return kFailed;
            total += l;
            return kContinue;
        }))
        return 1;
    *length = total;
    return 0;
}

// An accepted piece of the target search: the target lies in it when the
// doubled length reaches past the target there; otherwise the piece adds
// to the sum and leaves its deviation as the allowance it used.
struct FindTarget {
    double target;
    double *sum;
    double *ta;
    double *tb;
    short *found;

    bool operator()(const PieceLengths &len, double deviation, double *allowance, double t0,
                    double t1) {
        if (*sum + len.polygon + len.chord > target) {
            *found = 1;
            *ta = t0;
            *tb = t1;
            return true;
        }
        *sum += len.polygon + len.chord;
        *allowance = deviation;
        return false;
    }
};

short bezier_target(ControlPoint *Q, short p, double target, double *allowance, double *sum,
                    double t0, double t1, double *ta, double *tb, short *found) {
    if (*found == 1) return 0;
    if (p < 1 || p > kMaxDegree) return fail(KW_ERR_DEGREE, kBez);
    if (!(*allowance >= 0.0)) return fail(KW_ERR_ARGUMENT, kBez);
    LocalStack local;
    ControlPoint *work = S_getc1d(halving_scratch(p, kLengthHalvings) - 1, local);
    if (!work) return 1;
    FindTarget find{target, sum, ta, tb, found};
    if (halve_piece(Q, p, piece_lengths(Q, p), allowance, kLengthHalvings, work, t0, t1, find) ==
        HalvingEnd::bound)
        return fail(KW_ERR_ITERATION, kBez);
    return 0;
}

// The parameter at the fraction t of a degree-1 straight curve: the leg
// that holds the target length and the exact place on it (a rational leg
// moves non-uniformly, so its local parameter is solved for).
double line_parameter(Curve *curve, double t) {
    const ControlPoint *P = curve->pol->Pw;
    const long n = curve->pol->n;
    const double *U = curve->knt->U;
    double total = 0.0;
    for (long j = 0; j < n; ++j) total += norm(minus(euclid(P[j + 1]), euclid(P[j])));
    const double target = t * total;
    double cum = 0.0;
    long leg = -1;
    double len = 0.0;
    bool inside = false;
    for (long j = 0; j < n && !inside; ++j) {
        const double l = norm(minus(euclid(P[j + 1]), euclid(P[j])));
        if (!(l > 0.0)) continue;
        leg = j;
        len = l;
        inside = target <= cum + l;
        if (!inside) cum += l;
    }
    if (leg < 0) return U[0];
    if (!inside) cum -= len;  // rounding put the target past the end: the last leg
    const double lambda = std::min(1.0, std::max(0.0, (target - cum) / len));
    const double w0 = weight_of(P[leg]);
    const double w1 = weight_of(P[leg + 1]);
    const double s = lambda * w0 / ((1.0 - lambda) * w1 + lambda * w0);
    return U[leg + 1] + s * (U[leg + 2] - U[leg + 1]);
}

// The parameter of the point at length `target` from the start of the
// working curve (the input or its reverse), by the segment walk, the
// target search within the segment and a final bisection.
short general_parameter(Curve *work, double target, double tolA, short mode, double *u,
                        AllocationStack *stack) {
    long spans = 0;
    N_kntnsp(work->knt, work->p, &spans);
    const double share = tolA / static_cast<double>(spans > 0 ? spans : 1);
    const short p = work->p;
    ControlPoint *scratch = length_scratch(p, stack);
    if (!scratch) return 1;
    double sum = 0.0;
    double ua = work->knt->U[0], ub = ua;
    double halved = 0.0;
    const short walked =
        bezier_walk(work, stack, kPal, [&](ControlPoint *Q, double a, double b) -> short {
            double l = 0.0;
            if (bezier_arc_length(Q, p, share, &l, scratch)) return kFailed;
            const bool last = b == work->knt->U[work->knt->m];
            if (target > sum + l && !last) {
                sum += l;
                return kContinue;
            }
            double allowance = 2.0 * tolA, acc = 0.0, ta = 1.0, tb = 1.0;
            short found = 0;
            if (bezier_target(Q, p, 2.0 * (target - sum), &allowance, &acc, 0.0, 1.0, &ta, &tb,
                              &found))
                return kFailed;
            halved = 0.5 * acc;
            ua = a + ta * (b - a);
            ub = a + tb * (b - a);
            return kStop;
        });
    if (walked) return 1;
    const double remaining = target - sum - halved;
    *u = ua;
    if (!(remaining > tolA)) return 0;

    // Bisection with exact measurements from ua on the piece [ua, ub].
    Curve piece;
    U_inicur(&piece);
    if (ub > ua && N_toocsg(work, ua, ub, &piece, stack, stack)) return 1;
    if (!(ub > ua)) return 0;
    const double trialTol = mode == 1 ? tolA : kTrialFraction * tolA;
    double lo = ua, hi = ub, mid = ua;
    for (;;) {
        const double next = 0.5 * (lo + hi);
        if (next <= lo || next >= hi) break;  // the midpoint no longer changes
        mid = next;
        double l = 0.0;
        if (N_gprcle(&piece, ua, mid, trialTol, 1, &l)) return 1;
        if (std::fabs(l - remaining) < tolA) break;
        if (l < remaining)
            lo = mid;
        else
            hi = mid;
    }
    *u = mid;
    return 0;
}

}  // namespace

extern "C" {

short N_gprcle(Curve *curve, double a, double b, double tol, short mode, double *length) {
    if (std::fabs(b - a) < PTOL) {
        *length = 0.0;
        return 0;
    }
    if (check_curve_shape(curve, kCle)) return 1;
    LocalStack local;
    Curve piece;
    U_inicur(&piece);
    if (N_toocsg(curve, a, b, &piece, local, local)) return 1;
    return piece_length(&piece, tol, mode, length, local);
}

short L_bezlen(ControlPoint *Q, short p, double target, double *allowance, double *sum, double t0,
               double t1, double *ta, double *tb, short *found) {
    return bezier_target(Q, p, target, allowance, sum, t0, t1, ta, tb, found);
}

short N_gprpal(Curve *curve, double t, double tol, double shapeTol, short mode, double *length,
               double *u, Point *point) {
    if (!(t >= 0.0 && t <= 1.0)) return fail(KW_ERR_ARGUMENT, kPal);
    if (mode != 1 && mode != 2) return fail(KW_ERR_OPTION, kPal);
    if (check_curve_shape(curve, kPal)) return 1;
    // The shape tolerance goes to the classification, which refuses one
    // that is not a number; refused here first, under this routine's name.
    if (std::isnan(shapeTol)) return fail(KW_ERR_ARGUMENT, kPal);
    double tolA = tol;
    if (mode == 2) {
        double size = 0.0;
        if (N_curext(curve, &size)) return 1;
        tolA = tol * size;
    }
    const double *U = curve->knt->U;
    const long m = curve->knt->m;
    if (*length < 0.0 && N_gprcle(curve, U[0], U[m], tol, mode, length)) return 1;

    Point P1, P2, P3, P4;
    double radius = 0.0, sweep = 0.0;
    short type = KW_SHAPE_NONE;
    if (N_curtyp(curve, shapeTol, &P1, &P2, &P3, &P4, &radius, &sweep, &type)) return 1;

    if (type == KW_SHAPE_LINE && curve->p == 1) {
        *u = line_parameter(curve, t);
        return N_curevn(curve, *u, KW_SIDE_RIGHT, point);
    }
    if (type == KW_SHAPE_CIRCLE) {
        const double arc = sweep / 180.0 * kPi * radius;
        const double s = t * arc;
        const double theta = s / radius;
        Point Q;
        A_cirpoi(P1, radius * std::cos(theta), P3, radius * std::sin(theta), P4, &Q);
        const double u0 = U[0] + (s / arc) * (U[m] - U[0]);
        const double eps = std::min(MTOL, tolA);
        double uc = u0;
        Point found;
        if (N_gprpin(curve, u0, eps, eps, &uc, &found, Q) == 0) {
            *u = uc;
            *point = Q;
            return 0;
        }
        if (NERR.code != KW_ERR_ITERATION) return 1;
    }

    LocalStack local;
    Curve reversed;
    Curve *work = curve;
    double f = t;
    if (f > 0.5) {
        f = 1.0 - f;
        U_inicur(&reversed);
        if (N_currev(curve, &reversed, local)) return 1;
        work = &reversed;
    }
    double v = U[0];
    if (general_parameter(work, f * *length, tolA, mode, &v, local)) return 1;
    if (work != curve) v = U[0] + U[m] - v;
    *u = v;
    return N_curevn(curve, v, KW_SIDE_RIGHT, point);
}

}  // extern "C"
