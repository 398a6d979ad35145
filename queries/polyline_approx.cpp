// Polyline approximation of a curve within a distance tolerance (Bezier
// segments halved until their inner control points lie near the chord),
// and the projection of points ordered along a curve onto it by a forward
// walk over the legs of such a polyline.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "basis/basis_inline.h"
#include "queries/curve_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kCla = "N_GPRCLA";
constexpr const char *kPcp = "N_GPRPCP";

// Fixed tolerance of the segment lengths that scale a relative tolerance.
constexpr double kLengthTolerance = 0.01;
// Initial size of the output buffer (a highest index). The piece stack and
// the output buffer double whenever an entry would not fit, so that the
// copying stays linear in the vertices returned.
constexpr long kOutputStart = 250;

// The highest index of a buffer grown from highest index cap to hold
// index e: the size doubles until it does.
long doubled_capacity(long cap, long e) {
    long size = cap + 1;
    while (size <= e) size *= 2;
    return size - 1;
}
// Halvings of one segment: beyond this a halving at 0.5 no longer moves
// the control points of a double; a piece still not flat there ends the
// approximation with error 12.
constexpr short kMaxHalvings = 52;
// The rounding floor of the tolerance: 2^-36 (about 1.5e-11) times the
// largest coordinate of the curve's segments. Flatness below it is lost in
// the rounding of the halvings.
constexpr double kToleranceFloor = 1.4551915228366852e-11;
// Vertices of one polyline at most; more with the pieces still not flat
// end the approximation with error 12.
constexpr long kMaxVertices = 1L << 22;
// Vertices closer than this fraction of the tolerance are not emitted.
constexpr double kCoincident = 0.01;

long initial_piece_capacity(long N) {
    if (N < 6) return 100;
    if (N <= 14) return 10 * N;
    return 5 * N;
}

// The piece stack: one row of p+1 control points per entry, its parameter
// interval when parameters are wanted, and its halving depth.
struct PieceStack {
    short p;
    bool intervals;
    long cap = -1;  // highest index
    ControlPoint **rows = nullptr;
    double **span = nullptr;
    short *depth = nullptr;
    AllocationStack *stack;

    short init(long capacity) {
        cap = capacity;
        rows = S_getc2d(cap, p, stack);
        if (!rows) return 1;
        if (intervals && !(span = S_getr2d(cap, 1, stack))) return 1;
        depth = S_getf1d(cap, stack);
        return depth ? 0 : 1;
    }
    // Room for entry e.
    short reserve(long e) {
        if (e <= cap) return 0;
        const long bigger = doubled_capacity(cap, e);
        if (U_ralc2d(&rows, cap, p, bigger, p, stack)) return 1;
        if (intervals && U_ralr2d(&span, cap, 1, bigger, 1, stack)) return 1;
        if (U_ralf1d(&depth, cap, bigger, stack)) return 1;
        cap = bigger;
        return 0;
    }
};

// The output buffer of vertices and parameters.
struct Output {
    bool points;
    bool params;
    long cap = -1;
    long last = -1;
    Point *V = nullptr;
    double *W = nullptr;
    AllocationStack *stack;

    short init() {
        cap = kOutputStart;
        if (points && !(V = S_getp1d(cap, stack))) return 1;
        if (params && !(W = S_getr1d(cap, stack))) return 1;
        return 0;
    }
    short push(const Point &v, double w) {
        if (last + 1 > cap) {
            const long bigger = doubled_capacity(cap, last + 1);
            if (points && U_ralp1d(&V, cap, bigger, stack)) return 1;
            if (params && U_ralr1d(&W, cap, bigger, stack)) return 1;
            cap = bigger;
        }
        ++last;
        if (points) V[last] = v;
        if (params) W[last] = w;
        return 0;
    }
};

// The inner control points of the piece lie within tol of its chord (or,
// for a closed piece, its middle control point within tol of its start).
bool flat(const ControlPoint *Q, short p, double tol2) {
    const Point S = euclid(Q[0]);
    const Point E = euclid(Q[p]);
    const Point chord = minus(E, S);
    const double length = norm(chord);
    if (length == 0.0) return squared_distance(S, euclid(Q[(p + 1) / 2])) < tol2;
    const Point d = times(1.0 / length, chord);
    for (short j = 1; j < p; ++j) {
        const Point r = minus(euclid(Q[j]), S);
        const Point off = minus(r, times(dot(r, d), d));
        if (dot(off, off) > tol2) return false;
    }
    return true;
}

// Halves the top entry in place: the entry above receives the first half,
// the top keeps the second half.
void halve(ControlPoint *top, ControlPoint *above, short p) {
    above[0] = top[0];
    for (short k = 1; k <= p; ++k) {
        for (short j = 0; j <= p - k; ++j) top[j] = combine(0.5, top[j], 0.5, top[j + 1]);
        above[k] = top[0];
    }
}

// Copies the vertices and parameters asked for into exact arrays on the
// caller's stack.
short publish(const Output &out, Point **points, double **params, long *last,
              AllocationStack *stack) {
    Point *V = nullptr;
    double *W = nullptr;
    if (out.points) {
        V = S_getp1d(out.last, stack);
        if (!V) return 1;
        for (long i = 0; i <= out.last; ++i) V[i] = out.V[i];
    }
    if (out.params) {
        W = S_getr1d(out.last, stack);
        if (!W) {
            if (V) U_kilp1d(V, stack);
            return 1;
        }
        for (long i = 0; i <= out.last; ++i) W[i] = out.W[i];
    }
    if (out.points) *points = V;
    if (out.params) *params = W;
    *last = out.last;
    return 0;
}

short approximate(Curve *curve, double tol, short mode, Output &out) {
    const short p = curve->p;
    Curve **segs = nullptr;
    long N = -1;
    if (N_toocdc(curve, &segs, &N, out.stack)) return 1;
    if (mode == 2) {
        double total = 0.0;
        for (long i = 0; i <= N; ++i) {
            double l = 0.0;
            if (B_arclen(segs[i]->pol->Pw, p, kLengthTolerance, &l)) return 1;
            total += l;
        }
        tol *= total;
    }
    if (!(tol > 0.0) || !(tol * tol > 0.0)) return fail(KW_ERR_ARGUMENT, kCla);
    double size = 0.0;
    for (long i = 0; i <= N; ++i)
        for (short j = 0; j <= p; ++j) {
            const Point E = euclid(segs[i]->pol->Pw[j]);
            size = std::max(size, std::max(std::fabs(E.x), std::max(std::fabs(E.y), std::fabs(E.z))));
        }
    tol = std::max(tol, kToleranceFloor * size);
    const double tol2 = tol * tol;

    PieceStack pieces{p, out.params, -1, nullptr, nullptr, nullptr, out.stack};
    if (pieces.init(initial_piece_capacity(N))) return 1;
    for (long i = 0; i <= N; ++i) {
        const long e = N - i;
        const Curve *s = segs[i];
        for (short j = 0; j <= p; ++j) pieces.rows[e][j] = s->pol->Pw[j];
        if (out.params) {
            pieces.span[e][0] = s->knt->U[0];
            pieces.span[e][1] = s->knt->U[s->knt->m];
        }
        pieces.depth[e] = 0;
    }
    long top = N;
    Point previous = euclid(pieces.rows[top][0]);
    if (out.push(previous, out.params ? pieces.span[top][0] : 0.0)) return 1;
    while (top >= 0) {
        if (!flat(pieces.rows[top], p, tol2)) {
            if (pieces.depth[top] >= kMaxHalvings || out.last >= kMaxVertices)
                return fail(KW_ERR_ITERATION, kCla);
            if (pieces.reserve(top + 1)) return 1;
            halve(pieces.rows[top], pieces.rows[top + 1], p);
            if (out.params) {
                const double t0 = pieces.span[top][0];
                const double t1 = pieces.span[top][1];
                const double mid = 0.5 * (t0 + t1);
                pieces.span[top + 1][0] = t0;
                pieces.span[top + 1][1] = mid;
                pieces.span[top][0] = mid;
            }
            pieces.depth[top + 1] = ++pieces.depth[top];
            ++top;
            continue;
        }
        const Point E = euclid(pieces.rows[top][p]);
        const double t1 = out.params ? pieces.span[top][1] : 0.0;
        double d = norm(minus(E, previous));
        if (top == 0) {
            // The piece that ends the curve: its end is always a vertex.
            if (out.last == 0) {
                d = tol;
            } else if (d <= kCoincident * tol) {
                --out.last;
                d = tol;
            }
        }
        if (d > kCoincident * tol) {
            if (out.push(E, t1)) return 1;
            previous = E;
        }
        --top;
    }
    return 0;
}

}  // namespace

extern "C" {

short N_gprcla(Curve *curve, double tol, short mode, short selector, Point **points,
               double **params, long *last, AllocationStack *stack) {
    if (check_curve_shape(curve, kCla)) return 1;
    LocalStack local;
    Output out{selector != 2, selector != 1, -1, -1, nullptr, nullptr, local.get()};
    if (curve->p <= 1) {
        // The control polygon itself; control point j sits at U[j+1].
        const long n = curve->pol->n;
        if (out.init()) return 1;
        for (long j = 0; j <= n; ++j)
            if (out.push(euclid(curve->pol->Pw[j]), curve->knt->U[j + 1])) return 1;
        return publish(out, points, params, last, stack);
    }
    if (out.init()) return 1;
    if (approximate(curve, tol, mode, out)) return 1;
    return publish(out, points, params, last, stack);
}

short N_gprpcp(Curve *curve, Point *Q, long n, double tol, Point **feet, double **params,
               AllocationStack *stack) {
    LocalStack local;
    Point *V = nullptr;
    double *w = nullptr;
    long L = -1;
    if (N_gprcla(curve, tol, 2, 3, &V, &w, &L, local)) return 1;
    Point *F = S_getp1d(n, stack);
    if (!F) return 1;
    double *T = S_getr1d(n, stack);
    if (!T) {
        U_kilp1d(F, stack);
        return 1;
    }
    long k = 0;
    for (long i = 0; i <= n; ++i) {
        T[i] = DBL_MAX;
        bool placed = false;
        for (long j = k; j < L && !placed; ++j) {
            Point foot;
            double s = 0.0;
            if (G_prjpab(Q[i], V[j], V[j + 1], &foot, &s)) {
                U_kilr1d(T, stack);
                U_kilp1d(F, stack);
                return 1;
            }
            if (s >= 0.0 && s <= 1.0) {
                T[i] = w[j] + s * (w[j + 1] - w[j]);
                F[i] = foot;
                k = j;
                placed = true;
            }
        }
        if (!placed) {
            U_kilr1d(T, stack);
            U_kilp1d(F, stack);
            return fail(KW_ERR_NUMERIC, kPcp);
        }
    }
    *feet = F;
    *params = T;
    return 0;
}

}  // extern "C"
