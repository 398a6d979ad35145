// Power-form pieces of a curve: the split into one polynomial piece per
// non-empty knot span (N_gprcnp) and the join of such pieces back into one
// B-spline curve with every removable joint knot taken out (N_gprcpn).
#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kSplit = "N_GPRCNP";
constexpr const char *kJoin = "N_GPRCPN";

// A curve the decomposition may walk: sizes that agree (1), a degree the
// fixed arrays serve (3), a valid knot vector (4: an interior run longer
// than p would load the next segment at a negative index).
short check_split_input(Curve *c) {
    if (E_curdef(c, kSplit)) return 1;
    if (c->p < 1 || c->p > kMaxDegree) return fail(KW_ERR_DEGREE, kSplit);
    return E_kntdef(c->knt, c->p, kSplit);
}

// The Bezier segments of the walk, converted to power form as each one is
// done: current and next segment in two work arrays.
class PowerPieces {
public:
    PowerPieces(const ControlPoint *P, const double *U, long p, bool local, RealMatrix *M,
                Curve **out, ControlPoint *cur, ControlPoint *next, AllocationStack *stack)
        : P_(P), U_(U), p_(p), local_(local), M_(M), out_(out), cur_(cur), next_(next),
          stack_(stack) {}

    void start() {
        for (long i = 0; i <= p_; ++i) cur_[i] = P_[i];
    }
    void combine(long k, double a) { cur_[k] = mix(a, cur_[k], 1.0 - a, cur_[k - 1]); }
    void hand(long dst, long src) { next_[dst] = cur_[src]; }
    void load(long dst, long src) { next_[dst] = P_[src]; }
    void emit(long a, long b) {
        if (status_) return;
        Curve *piece = out_[seg_];
        const double lo = local_ ? 0.0 : U_[a];
        const double hi = local_ ? 1.0 : U_[b];
        piece->knt->U[0] = lo;
        piece->knt->U[1] = hi;
        status_ = B_cbepow(cur_, static_cast<short>(p_), M_, lo, hi, piece->pol->Pw, stack_);
    }
    void advance() {
        std::swap(cur_, next_);
        ++seg_;
    }
    short status() const { return status_; }

private:
    const ControlPoint *P_;
    const double *U_;
    long p_;
    bool local_;
    RealMatrix *M_;
    Curve **out_;
    ControlPoint *cur_;
    ControlPoint *next_;
    AllocationStack *stack_;
    long seg_ = 0;
    short status_ = 0;
};

// The kind of a coefficient: 2-D or 3-D, rational or not.
bool same_kind(const ControlPoint &a, const ControlPoint &b) {
    return is_absent_z(a.wz) == is_absent_z(b.wz) && is_absent_w(a.w) == is_absent_w(b.w);
}

// Pieces the join may read: at least one; each of piece 0's degree, with
// p + 1 coefficients of piece 0's kind and an increasing interval as its
// two knots (error 14); a degree the conversion serves (3).
short check_pieces(Curve **pieces, long last) {
    if (last < 0) return fail(KW_ERR_ARGUMENT, kJoin);
    const short p = pieces[0]->p;
    if (p < 1 || p > kMaxDegree) return fail(KW_ERR_DEGREE, kJoin);
    const ControlPoint &kind = pieces[0]->pol->Pw[0];
    for (long j = 0; j <= last; ++j) {
        const Curve *c = pieces[j];
        if (c->p != p || c->pol->n != p || c->knt->m != 1 || !(c->knt->U[0] < c->knt->U[1]))
            return fail(KW_ERR_ARGUMENT, kJoin);
        for (long i = 0; i <= p; ++i)
            if (!same_kind(c->pol->Pw[i], kind)) return fail(KW_ERR_ARGUMENT, kJoin);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_gprcnp(Curve *curve, short mode, Curve ***pieces, long *last, AllocationStack *stack) {
    if (check_split_input(curve)) return 1;
    const short p = curve->p;
    long count = 0;
    N_kntnsp(curve->knt, p, &count);
    Curve **out = S_getcu2(p, p, 1, count - 1, stack);
    if (!out) return 1;
    LocalStack local;
    double *alpha = S_getr1d(p, local);
    ControlPoint *cur = alpha ? S_getc1d(p, local) : nullptr;
    ControlPoint *next = cur ? S_getc1d(p, local) : nullptr;
    if (!next) return 1;
    RealMatrix M;
    M_inirma(&M);
    if (B_powmat(p, &M, local)) return 1;
    PowerPieces ops(curve->pol->Pw, curve->knt->U, p, mode == 7, &M, out, cur, next, local);
    decompose(curve->knt->U, curve->knt->m, p, alpha, ops);
    if (ops.status()) return 1;
    *pieces = out;
    *last = count - 1;
    return 0;
}

short N_gprcpn(Curve **pieces, long last, Curve *result, AllocationStack *stack) {
    if (check_pieces(pieces, last)) return 1;
    const short p = pieces[0]->p;
    bool contiguous = true;
    for (long j = 1; j <= last && contiguous; ++j)
        contiguous = pieces[j]->knt->U[0] == pieces[j - 1]->knt->U[1];
    const long n = (last + 1) * p;
    if (U_curchk(result, n, p, n + p + 1, kJoin, stack)) return 1;
    {
        LocalStack local;
        RealMatrix M;
        M_inirma(&M);
        if (B_ipomat(p, &M, local)) return 1;
        double *U = result->knt->U;
        long w = repeat_knot(pieces[0]->knt->U[0], p + 1, U, 0);
        for (long j = 0; j <= last; ++j) {
            const double a = pieces[j]->knt->U[0];
            const double b = pieces[j]->knt->U[1];
            if (B_cpobez(pieces[j]->pol->Pw, p, &M, a, b, result->pol->Pw + j * p, local))
                return 1;
            const double end = contiguous ? b : U[w - 1] + (b - a);
            w = repeat_knot(end, p, U, w);
        }
        U[w] = U[w - 1];
    }
    return N_toocra(result, MTOL, result, stack);
}

}  // extern "C"
