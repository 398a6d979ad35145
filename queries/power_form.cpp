// Power-form pieces of curves and surfaces: the split into one polynomial
// piece per non-empty knot span (N_gprcnp) or patch per non-empty knot
// rectangle (N_gprsnp), and the join of such pieces back into one B-spline
// curve or surface with every removable joint knot taken out (N_gprcpn,
// N_gprspn).
#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

constexpr const char *kSplit = "N_GPRCNP";
constexpr const char *kJoin = "N_GPRCPN";
constexpr const char *kSplitSurface = "N_GPRSNP";
constexpr const char *kJoinSurface = "N_GPRSPN";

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

// A surface the patch walk may index: net and knots that agree and points
// of one kind (2), degrees the fixed arrays serve (3), valid knot vectors
// (4).
short check_split_surface(Surface *s) {
    if (E_surdef(s, kSplitSurface)) return 1;
    if (s->p < 1 || s->q < 1 || s->p > kMaxDegree || s->q > kMaxDegree)
        return fail(KW_ERR_DEGREE, kSplitSurface);
    if (E_kntdef(s->uknt, s->p, kSplitSurface) || E_kntdef(s->vknt, s->q, kSplitSurface))
        return 1;
    return 0;
}

// Patches the join may read: a grid of at least one; each of patch
// [0][0]'s degrees, with a (p+1) x (q+1) net and an increasing rectangle as
// its two knot vectors of highest index 1 (error 14); degrees the
// conversion serves (3).
short check_patches(Surface ***patches, long nu, long nv) {
    if (nu < 0 || nv < 0) return fail(KW_ERR_ARGUMENT, kJoinSurface);
    const short p = patches[0][0]->p;
    const short q = patches[0][0]->q;
    if (p < 1 || q < 1 || p > kMaxDegree || q > kMaxDegree)
        return fail(KW_ERR_DEGREE, kJoinSurface);
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j) {
            const Surface *s = patches[i][j];
            if (s->p != p || s->q != q || s->net->n != p || s->net->m != q ||
                s->uknt->m != 1 || s->vknt->m != 1 || !(s->uknt->U[0] < s->uknt->U[1]) ||
                !(s->vknt->U[0] < s->vknt->U[1]))
                return fail(KW_ERR_ARGUMENT, kJoinSurface);
        }
    return 0;
}

// The knots of one direction of a join: d + 1 copies of the first start,
// then d copies of each piece's end (contiguous pieces) or of the previous
// knot plus the piece's length, and the last knot once more. `tested`
// gives the intervals of the contiguity test, `placed` those whose ends or
// lengths are placed (the same pieces for curves).
template <class Tested, class Placed>
void joined_knots(long last, long d, const Tested &tested, const Placed &placed, double *U) {
    bool contiguous = true;
    for (long j = 1; j <= last && contiguous; ++j)
        contiguous = tested(j)[0] == tested(j - 1)[1];
    long w = repeat_knot(tested(0)[0], d + 1, U, 0);
    for (long j = 0; j <= last; ++j) {
        const double a = placed(j)[0];
        const double b = placed(j)[1];
        w = repeat_knot(contiguous ? b : U[w - 1] + (b - a), d, U, w);
    }
    U[w] = U[w - 1];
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
    const long n = (last + 1) * p;
    if (U_curchk(result, n, p, n + p + 1, kJoin, stack)) return 1;
    {
        LocalStack local;
        RealMatrix M;
        M_inirma(&M);
        if (B_ipomat(p, &M, local)) return 1;
        for (long j = 0; j <= last; ++j) {
            const double *ab = pieces[j]->knt->U;
            if (B_cpobez(pieces[j]->pol->Pw, p, &M, ab[0], ab[1], result->pol->Pw + j * p, local))
                return 1;
        }
        const auto interval = [&](long j) { return pieces[j]->knt->U; };
        joined_knots(last, p, interval, interval, result->knt->U);
    }
    return N_toocra(result, MTOL, result, stack);
}

short N_gprsnp(Surface *surface, short mode, Surface ****patches, long *nu, long *nv,
               AllocationStack *stack) {
    if (check_split_surface(surface)) return 1;
    const short p = surface->p;
    const short q = surface->q;
    long su = 0, sv = 0;
    N_kntnsp(surface->uknt, p, &su);
    N_kntnsp(surface->vknt, q, &sv);
    Surface ***grid = S_getsu3(p, q, p, q, 1, 1, su - 1, sv - 1, stack);
    if (!grid) return 1;
    LocalStack local;
    Surface ***bezier = nullptr;
    long lu = 0, lv = 0;
    if (N_toosdc(surface, &bezier, &lu, &lv, local)) return 1;
    RealMatrix Mu, Mv;
    M_inirma(&Mu);
    M_inirma(&Mv);
    if (B_powmat(p, &Mu, local) || B_powmat(q, &Mv, local)) return 1;
    const bool unit = mode == 7;
    for (long i = 0; i < su; ++i)
        for (long j = 0; j < sv; ++j) {
            const Surface *b = bezier[i][j];
            Surface *patch = grid[i][j];
            const double a0 = unit ? 0.0 : b->uknt->U[0];
            const double a1 = unit ? 1.0 : b->uknt->U[b->uknt->m];
            const double c0 = unit ? 0.0 : b->vknt->U[0];
            const double c1 = unit ? 1.0 : b->vknt->U[b->vknt->m];
            if (B_sbepow(b->net->Pw, p, q, &Mu, &Mv, a0, a1, c0, c1, patch->net->Pw, local))
                return 1;
            patch->uknt->U[0] = a0;
            patch->uknt->U[1] = a1;
            patch->vknt->U[0] = c0;
            patch->vknt->U[1] = c1;
        }
    *patches = grid;
    *nu = su - 1;
    *nv = sv - 1;
    return 0;
}

short N_gprspn(Surface ***patches, long nu, long nv, Surface *out, AllocationStack *stack) {
    if (check_patches(patches, nu, nv)) return 1;
    const short p = patches[0][0]->p;
    const short q = patches[0][0]->q;
    const long n = (nu + 1) * p;
    const long m = (nv + 1) * q;
    if (U_surchk(out, n, m, p, q, n + p + 1, m + q + 1, kJoinSurface, stack)) return 1;
    {
        LocalStack local;
        RealMatrix Mu, Mv;
        M_inirma(&Mu);
        M_inirma(&Mv);
        ControlPoint **rows = S_getc1p(p, local);
        if (!rows || B_ipomat(p, &Mu, local) || B_ipomat(q, &Mv, local)) return 1;
        // Each Bezier net goes straight into its block of the joined net; a
        // shared boundary row or column keeps the later patch's values.
        for (long i = 0; i <= nu; ++i)
            for (long j = 0; j <= nv; ++j) {
                const Surface *s = patches[i][j];
                for (long k = 0; k <= p; ++k) rows[k] = out->net->Pw[i * p + k] + j * q;
                if (B_spobez(s->net->Pw, p, q, &Mu, &Mv, s->uknt->U[0], s->uknt->U[1],
                             s->vknt->U[0], s->vknt->U[1], rows, local))
                    return 1;
            }
        // u: contiguity along the first column of patches, ends and lengths
        // from the last patch of each row; v: along the first row.
        joined_knots(
            nu, p, [&](long i) { return patches[i][0]->uknt->U; },
            [&](long i) { return patches[i][nv]->uknt->U; }, out->uknt->U);
        const auto v_interval = [&](long j) { return patches[0][j]->vknt->U; };
        joined_knots(nv, q, v_interval, v_interval, out->vknt->U);
    }
    return N_toosra(out, MTOL, 3, out, stack);
}

}  // extern "C"
