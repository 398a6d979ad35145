// Curve subdivision without a change of shape: the split at one parameter,
// the segment between two parameters, the Bezier pieces, and the pieces
// between the knots where the curve is only position-continuous.
#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

// What the cutting tools need of their input: a curve whose sizes agree
// (error 1), whose degree the fixed arrays serve (error 3), and a valid
// knot vector (error 4: an interior multiplicity above p would index the
// pieces below zero).
short check_cut_input(Curve *c, const char *name) {
    if (check_curve_shape(c, name)) return 1;
    // Degree 0 has to stop here, because N_tooccp divides by p when it sizes its tables.
    if (c->p < 1) return fail(KW_ERR_DEGREE, name);
    return E_kntdef(c->knt, c->p, name);
}

// The Bezier decomposition of one curve into the curves out[0..].
class CurvePieces {
public:
    CurvePieces(const ControlPoint *P, const double *U, long p, Curve **out)
        : P_(P), U_(U), p_(p), out_(out) {}

    void start() {
        for (long i = 0; i <= p_; ++i) cur()[i] = P_[i];
    }
    // Point k is overwritten from itself and point k - 1, so a sweep that still needs the old k -
    // 1 has to run k downwards.
    void combine(long k, double a) { cur()[k] = mix(a, cur()[k], 1.0 - a, cur()[k - 1]); }
    // This and load write into piece seg_ + 1, so they are valid only while a further piece
    // exists.
    void hand(long dst, long src) { next()[dst] = cur()[src]; }
    void load(long dst, long src) { next()[dst] = P_[src]; }
    // The inner call writes p + 1 copies of the start knot and returns the next free index, where
    // the copies of the end knot go on. That fills K[0..2p+1], the size N_toocdc requests.
    void emit(long a, long b) {
        double *K = out_[seg_]->knt->U;
        repeat_knot(U_[b], p_ + 1, K, repeat_knot(U_[a], p_ + 1, K, 0));
    }
    void advance() { ++seg_; }

private:
    ControlPoint *cur() const { return out_[seg_]->pol->Pw; }
    ControlPoint *next() const { return out_[seg_ + 1]->pol->Pw; }

    const ControlPoint *P_;
    const double *U_;
    long p_;
    Curve **out_;
    long seg_ = 0;
};

}  // namespace

extern "C" {

short N_toocsp(Curve *in, double u, Curve *left, Curve *right, AllocationStack *stack) {
    static const char *const name = "N_TOOCSP";
    if (check_cut_input(in, name)) return 1;
    // Both halves are written while the points and knots of in are still being read, so the three
    // records must differ.
    if (left == in || right == in || left == right) return fail(KW_ERR_ARGUMENT, name);
    if (E_endpar(in->knt, u, name)) return 1;
    const short p = in->p;
    const long n = in->pol->n;
    const long m = in->knt->m;
    long k = 0, s = 0;
    if (N_kntfsm(in->knt, p, u, KW_SIDE_RIGHT, &k, &s)) return 1;
    // With p = 3, n = 6, k = 5 and s = 1, each half gets last point 4 and last knot 8: ten points,
    // from the seven old ones, p - s = 2 inserted and the cut point stored twice.
    if (U_curchk(left, k - s, p, k - s + p + 1, name, stack) ||
        U_curchk(right, n + p - k, p, n + 2 * p - k + 1, name, stack))
        return 1;
    LocalStack local;
    ControlPoint *R = S_getc1d(p, local);
    if (!R) return 1;
    const double *U = in->knt->U;
    split_line(Row<const ControlPoint>{in->pol->Pw}, Row<ControlPoint>{left->pol->Pw},
               Row<ControlPoint>{right->pol->Pw}, n, k, s, p, R, AlphaFromKnots{U, u, k, p});
    repeat_knot(u, p + 1, left->knt->U, copy_knots(U, 0, k - s, left->knt->U, 0));
    copy_knots(U, k + 1, m, right->knt->U, repeat_knot(u, p + 1, right->knt->U, 0));
    return 0;
}

short N_toocsg(Curve *in, double a, double b, Curve *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOCSG";
    if (check_cut_input(in, name)) return 1;
    // Written as a negation so that a NaN bound is refused too.
    if (!(a < b)) return fail(KW_ERR_ARGUMENT, name);
    const short p = in->p;
    const long m = in->knt->m;
    SegmentSpans sp{};
    if (N_kntfsm(in->knt, p, a, KW_SIDE_RIGHT, &sp.ka, &sp.sa) ||
        N_kntfsm(in->knt, p, b, KW_SIDE_RIGHT, &sp.kb, &sp.sb))
        return 1;
    const double *U = in->knt->U;
    // At the end of the range the whole closing run counts as b's copies. Then kb - sb = m - p - 1
    // = n, and the copy below reaches the last control point.
    if (b == U[m - p]) {
        sp.kb = m;
        sp.sb = p + 1;
    }
    const long nq = sp.last_point(p);
    // U and P are taken from in before prepare, and commit follows the last read through them;
    // keep this order for calls where out is in.
    const ControlPoint *P = in->pol->Pw;
    CurveTarget target;
    if (target.prepare(in, out, rec::Dims1{nq, p, nq + p + 1}, name, in_stack, out_stack))
        return 1;
    const Row<ControlPoint> Q{out->pol->Pw};
    for (long i = sp.ka - p; i <= sp.kb - sp.sb; ++i) Q[i - (sp.ka - p)] = P[i];
    clamp_start(Q, U, a, sp, p);
    clamp_end(Q, nq, U, a, b, sp, p);
    segment_knots(U, a, b, sp, p, out->knt->U);
    target.commit();
    return 0;
}

short N_toocdc(Curve *in, Curve ***out, long *last, AllocationStack *stack) {
    static const char *const name = "N_TOOCDC";
    if (check_cut_input(in, name)) return 1;
    const short p = in->p;
    long nb = 0;
    N_kntnsp(in->knt, p, &nb);
    // The sizes are last indices, hence nb - 1 for nb spans.
    Curve **pieces = S_getcu2(p, p, 2 * p + 1, nb - 1, stack);
    if (!pieces) return 1;
    LocalStack local;
    double *alpha = S_getr1d(p, local);
    if (!alpha) return 1;
    CurvePieces ops(in->pol->Pw, in->knt->U, p, pieces);
    decompose(in->knt->U, in->knt->m, p, alpha, ops);
    *out = pieces;
    *last = nb - 1;
    return 0;
}

short N_tooccp(Curve *in, Curve ***out, long *last, AllocationStack *stack) {
    static const char *const name = "N_TOOCCP";
    if (check_cut_input(in, name)) return 1;
    const short p = in->p;
    const long n = in->pol->n;
    const long m = in->knt->m;
    const double *U = in->knt->U;
    LocalStack local;
    const long room = n / p + 1;
    long *first = S_geti1d(room, local);
    long *closing = first ? S_geti1d(room, local) : nullptr;
    long *inner = closing ? S_geti1d(room, local) : nullptr;
    long *endpos = inner ? S_geti1d(room, local) : nullptr;
    if (!endpos) return 1;
    // Pieces end where a run of at least p equal knots starts; the run of
    // the end knots closes the last one.
    long piece = 0;
    first[0] = 0;
    inner[0] = p + 1;
    // For p = 2 and knots 0 0 0 1 1 2 2 2, the run at index 3 closes piece 0 at point 2 and opens
    // piece 1 at that same point with inner knot 5. The run at 5 closes piece 1 at point 4.
    for (long j = p + 1; j < m; ++j) {
        const long j0 = j;
        while (j < m && U[j] == U[j + 1]) ++j;
        if (j - j0 + 1 < p) continue;
        closing[piece] = j0 - 1;
        endpos[piece] = j0;
        // The end run reaches j = m and opens nothing, so piece stays the index of the last closed
        // piece.
        if (j < m && piece < room) {
            ++piece;
            first[piece] = j0 - 1;
            inner[piece] = j + 1;
        }
    }
    Curve **pieces = S_getcua(piece, stack);
    if (!pieces) return 1;
    const ControlPoint *P = in->pol->Pw;
    for (long i = 0; i <= piece; ++i) {
        const long ni = closing[i] - first[i];
        // Equals ni + p + 1: the knots strictly inside the piece plus p + 1 copies at either end.
        const long mi = endpos[i] + 2 * p - inner[i] + 1;
        Curve *c = S_getcur(ni, p, mi, stack);
        if (!c) return 1;
        for (long e = 0; e <= ni; ++e) c->pol->Pw[e] = P[first[i] + e];
        double *K = c->knt->U;
        long w = repeat_knot(U[inner[i] - 1], p + 1, K, 0);
        // Copies the ni - p inner knots; a piece with ni = p has none and the range is empty.
        w = copy_knots(U, inner[i], inner[i] + ni - p - 1, K, w);
        repeat_knot(U[endpos[i]], mi - w + 1, K, w);
        pieces[i] = c;
    }
    *out = pieces;
    *last = piece;
    return 0;
}

}  // extern "C"
