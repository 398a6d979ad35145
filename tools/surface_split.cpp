// Surface subdivision without a change of shape: the split at one
// parameter in u or v, the sub-patch over a parameter rectangle, the Bezier
// patches, the iso-parameter curves and the four boundary curves.
#include <algorithm>
#include <utility>

#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }

// A valid surface in both directions (errors 2, 3, 4).
short check_cut_input(Surface *s, const char *name) {
    if (check_surface_shape(s, name)) return 1;
    if (s->p < 1 || s->q < 1) return fail(KW_ERR_DEGREE, name);
    if (E_kntdef(s->uknt, s->p, name) || E_kntdef(s->vknt, s->q, name)) return 1;
    return 0;
}

// The coefficient table and the scratch window of an insertion to full
// multiplicity in one direction, on the routine's own stack.
struct Window {
    double **alpha = nullptr;
    ControlPoint *R = nullptr;
    short make(const Surface *s, AllocationStack *stack) {
        const long dmax = std::max(s->p, s->q);
        alpha = S_getr2d(dmax, dmax, stack);
        if (!alpha) return 1;
        R = S_getc1d(dmax, stack);
        return R ? 0 : 1;
    }
};

// The spans of the segment [a, b] of a knot vector of degree d.
short segment_spans(KnotVector *knots, long d, double a, double b, SegmentSpans *sp) {
    const short deg = static_cast<short>(d);
    if (N_kntfsm(knots, deg, a, KW_SIDE_RIGHT, &sp->ka, &sp->sa) ||
        N_kntfsm(knots, deg, b, KW_SIDE_RIGHT, &sp->kb, &sp->sb))
        return 1;
    if (b == knots->U[knots->m - d]) {
        sp->kb = knots->m;
        sp->sb = d + 1;
    }
    return 0;
}

// The Bezier decomposition of a strip of p+1 rows in v into one row of
// patches; the strip's u range is [ua, ub].
class PatchRow {
public:
    PatchRow(ControlPoint **strip, Surface **patches, const Surface *s, double ua, double ub)
        : S_(strip), out_(patches), p_(s->p), q_(s->q), V_(s->vknt->U), ua_(ua), ub_(ub) {}

    void start() {
        for (long r = 0; r <= p_; ++r)
            for (long c = 0; c <= q_; ++c) cur()[r][c] = S_[r][c];
    }
    void combine(long k, double a) {
        ControlPoint **Q = cur();
        for (long r = 0; r <= p_; ++r) Q[r][k] = mix(a, Q[r][k], 1.0 - a, Q[r][k - 1]);
    }
    void hand(long dst, long src) {
        for (long r = 0; r <= p_; ++r) next()[r][dst] = cur()[r][src];
    }
    void load(long dst, long src) {
        for (long r = 0; r <= p_; ++r) next()[r][dst] = S_[r][src];
    }
    void emit(long a, long b) {
        Surface *patch = out_[seg_];
        double *U = patch->uknt->U;
        repeat_knot(ub_, p_ + 1, U, repeat_knot(ua_, p_ + 1, U, 0));
        double *V = patch->vknt->U;
        repeat_knot(V_[b], q_ + 1, V, repeat_knot(V_[a], q_ + 1, V, 0));
    }
    void advance() { ++seg_; }

private:
    ControlPoint **cur() const { return out_[seg_]->net->Pw; }
    ControlPoint **next() const { return out_[seg_ + 1]->net->Pw; }

    ControlPoint **S_;
    Surface **out_;
    long p_, q_;
    const double *V_;
    double ua_, ub_;
    long seg_ = 0;
};

// The Bezier decomposition in u into strips of p+1 rows, each strip handed
// to a PatchRow when it is done.
class Strips {
public:
    Strips(const Surface *s, ControlPoint **a, ControlPoint **b, Surface ***patches,
           double *alpha_v)
        : s_(s), P_(s->net->Pw), cur_(a), next_(b), out_(patches), alpha_v_(alpha_v),
          columns_(s->net->m), p_(s->p) {}

    void start() {
        for (long r = 0; r <= p_; ++r)
            for (long c = 0; c <= columns_; ++c) cur_[r][c] = P_[r][c];
    }
    void combine(long k, double a) {
        for (long c = 0; c <= columns_; ++c) cur_[k][c] = mix(a, cur_[k][c], 1.0 - a, cur_[k - 1][c]);
    }
    void hand(long dst, long src) {
        for (long c = 0; c <= columns_; ++c) next_[dst][c] = cur_[src][c];
    }
    void load(long dst, long src) {
        for (long c = 0; c <= columns_; ++c) next_[dst][c] = P_[src][c];
    }
    void emit(long a, long b) {
        const double *U = s_->uknt->U;
        PatchRow row(cur_, out_[seg_], s_, U[a], U[b]);
        decompose(s_->vknt->U, s_->vknt->m, s_->q, alpha_v_, row);
    }
    void advance() {
        std::swap(cur_, next_);
        ++seg_;
    }

private:
    const Surface *s_;
    ControlPoint **P_;
    ControlPoint **cur_;
    ControlPoint **next_;
    Surface ***out_;
    double *alpha_v_;
    long columns_;
    long p_;
    long seg_ = 0;
};

}  // namespace

extern "C" {

short N_toossp(Surface *in, double u, short dir, Surface *first, Surface *second,
               AllocationStack *stack) {
    static const char *const name = "N_TOOSSP";
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    if (check_cut_input(in, name)) return 1;
    if (first == in || second == in || first == second) return fail(KW_ERR_ARGUMENT, name);
    const Direction D = direction_of(in, dir);
    if (E_endpar(D.knots, u, name)) return 1;
    long k = 0, s = 0;
    if (N_kntfsm(D.knots, static_cast<short>(D.d), u, KW_SIDE_RIGHT, &k, &s)) return 1;
    const long d = D.d;
    rec::Dims2 d1 = rec::dims_of(in);
    rec::Dims2 d2 = d1;
    if (dir == KW_DIR_U) {
        d1.n = k - s;
        d1.mu = k + d - s + 1;
        d2.n = in->net->n + d - k;
        d2.mu = in->net->n + 2 * d - k + 1;
    } else {
        d1.m = k - s;
        d1.mv = k + d - s + 1;
        d2.m = in->net->m + d - k;
        d2.mv = in->net->m + 2 * d - k + 1;
    }
    if (rec::prepare(first, d1, name, stack) || rec::prepare(second, d2, name, stack)) return 1;
    LocalStack local;
    Window win;
    if (win.make(in, local)) return 1;
    const double *T = D.knots->U;
    fill_alpha_table(win.alpha, T, u, k, s, d, d - s);
    const AlphaFromTable coefficients{win.alpha};
    ControlPoint **P = in->net->Pw;
    ControlPoint **A = first->net->Pw;
    ControlPoint **B = second->net->Pw;
    for (long l = 0; l <= D.lines; ++l) {
        if (dir == KW_DIR_U)
            split_line(Column<ControlPoint>{P, l}, Column<ControlPoint>{A, l},
                       Column<ControlPoint>{B, l}, D.N, k, s, d, win.R, coefficients);
        else
            split_line(Row<ControlPoint>{P[l]}, Row<ControlPoint>{A[l]}, Row<ControlPoint>{B[l]},
                       D.N, k, s, d, win.R, coefficients);
    }
    // Knots of the split direction; both results copy the other direction.
    double *K1 = dir == KW_DIR_U ? first->uknt->U : first->vknt->U;
    double *K2 = dir == KW_DIR_U ? second->uknt->U : second->vknt->U;
    repeat_knot(u, d + 1, K1, copy_knots(T, 0, k - s, K1, 0));
    copy_knots(T, k + 1, D.knots->m, K2, repeat_knot(u, d + 1, K2, 0));
    const KnotVector *other = dir == KW_DIR_U ? in->vknt : in->uknt;
    double *O1 = dir == KW_DIR_U ? first->vknt->U : first->uknt->U;
    double *O2 = dir == KW_DIR_U ? second->vknt->U : second->uknt->U;
    copy_knots(other->U, 0, other->m, O1, 0);
    copy_knots(other->U, 0, other->m, O2, 0);
    return 0;
}

}  // extern "C"

namespace knotwork::detail {

short surface_window(Surface *in, double ua, double ub, double va, double vb, Surface *out,
                     AllocationStack *in_stack, AllocationStack *out_stack) {
    static const char *const name = "N_TOOSSG";
    if (!(ua < ub) || !(va < vb)) return fail(KW_ERR_ARGUMENT, name);
    const short p = in->p;
    const short q = in->q;
    SegmentSpans su{}, sv{};
    if (segment_spans(in->uknt, p, ua, ub, &su) || segment_spans(in->vknt, q, va, vb, &sv))
        return 1;
    const long nq = su.last_point(p);
    const long mq = sv.last_point(q);
    const double *U = in->uknt->U;
    const double *V = in->vknt->U;
    ControlPoint **P = in->net->Pw;

    // u stage: the kept rows of the columns that the v range keeps, clamped
    // at ua and ub, straight into the result (an input that is also the
    // result keeps its old net until commit); then the v stage clamps every
    // row in place. Each column is clamped on its own with the same
    // coefficients, so the columns left out change nothing.
    SurfaceTarget target;
    const rec::Dims2 d{nq, mq, p, q, nq + p + 1, mq + q + 1};
    if (target.prepare(in, out, d, name, in_stack, out_stack)) return 1;
    ControlPoint **Q = out->net->Pw;
    const long c0 = sv.ka - q;
    for (long c = 0; c <= mq; ++c) {
        const Column<ControlPoint> line{Q, c};
        for (long i = su.ka - p; i <= su.kb - su.sb; ++i) line[i - (su.ka - p)] = P[i][c + c0];
        clamp_start(line, U, ua, su, p);
        clamp_end(line, nq, U, ua, ub, su, p);
    }
    for (long r = 0; r <= nq; ++r) {
        const Row<ControlPoint> line{Q[r]};
        clamp_start(line, V, va, sv, q);
        clamp_end(line, mq, V, va, vb, sv, q);
    }
    segment_knots(U, ua, ub, su, p, out->uknt->U);
    segment_knots(V, va, vb, sv, q, out->vknt->U);
    target.commit();
    return 0;
}

}  // namespace knotwork::detail

extern "C" {

short N_toossg(Surface *in, double ua, double ub, double va, double vb, Surface *out,
               AllocationStack *in_stack, AllocationStack *out_stack) {
    if (check_cut_input(in, "N_TOOSSG")) return 1;
    return knotwork::detail::surface_window(in, ua, ub, va, vb, out, in_stack, out_stack);
}

short N_toosdc(Surface *in, Surface ****out, long *last_u, long *last_v, AllocationStack *stack) {
    static const char *const name = "N_TOOSDC";
    if (check_cut_input(in, name)) return 1;
    const short p = in->p;
    const short q = in->q;
    long nu = 0, nv = 0;
    N_kntnsp(in->uknt, p, &nu);
    N_kntnsp(in->vknt, q, &nv);
    Surface ***patches = S_getsu3(p, q, p, q, 2 * p + 1, 2 * q + 1, nu - 1, nv - 1, stack);
    if (!patches) return 1;
    LocalStack local;
    const long m = in->net->m;
    ControlPoint **a = S_getc2d(p, m, local);
    ControlPoint **b = a ? S_getc2d(p, m, local) : nullptr;
    double *alpha_u = b ? S_getr1d(p, local) : nullptr;
    double *alpha_v = alpha_u ? S_getr1d(q, local) : nullptr;
    if (!alpha_v) return 1;
    Strips strips(in, a, b, patches, alpha_v);
    decompose(in->uknt->U, in->uknt->m, p, alpha_u, strips);
    *out = patches;
    *last_u = nu - 1;
    *last_v = nv - 1;
    return 0;
}

short N_tooscx(Surface *in, double t, short dir, Curve *out, AllocationStack *stack) {
    static const char *const name = "N_TOOSCX";
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    if (check_surface_shape(in, name)) return 1;
    // Direction 1: t is a v value and every row gives one point of the curve
    // along u; direction 2: t is a u value and every column gives one point.
    const short across = dir == KW_DIR_U ? KW_DIR_V : KW_DIR_U;
    const Direction D = direction_of(in, across);
    const short e = static_cast<short>(D.d);
    long k = 0, s = 0;
    if (N_kntfsm(D.knots, e, t, KW_SIDE_RIGHT, &k, &s)) return 1;
    const KnotVector *along = dir == KW_DIR_U ? in->uknt : in->vknt;
    const short deg = dir == KW_DIR_U ? in->p : in->q;
    if (U_curchk(out, D.lines, deg, along->m, name, stack)) return 1;
    ControlPoint **P = in->net->Pw;
    ControlPoint *C = out->pol->Pw;
    const double *K = D.knots->U;
    // The ends of the range copy the first or last line exactly.
    const bool at_first = t == K[e];
    const bool at_last = t == K[D.knots->m - e];
    if (at_first || at_last) {
        const long idx = at_first ? 0 : D.N;
        for (long l = 0; l <= D.lines; ++l) C[l] = dir == KW_DIR_U ? P[l][idx] : P[idx][l];
    } else {
        LocalStack local;
        Window win;
        if (win.make(in, local)) return 1;
        fill_alpha_table(win.alpha, K, t, k, s, e, e - s);
        const AlphaFromTable coefficients{win.alpha};
        for (long l = 0; l <= D.lines; ++l) {
            C[l] = dir == KW_DIR_U
                       ? point_of_line(Row<ControlPoint>{P[l]}, k, s, e, win.R, coefficients)
                       : point_of_line(Column<ControlPoint>{P, l}, k, s, e, win.R, coefficients);
        }
    }
    copy_knots(along->U, 0, along->m, out->knt->U, 0);
    return 0;
}

short N_toosbc(Surface *in, Curve *ustart, Curve *uend, Curve *vstart, Curve *vend,
               AllocationStack *stack) {
    const double *U = in->uknt->U;
    const double *V = in->vknt->U;
    if (N_tooscx(in, U[0], KW_DIR_V, ustart, stack) ||
        N_tooscx(in, U[in->uknt->m], KW_DIR_V, uend, stack) ||
        N_tooscx(in, V[0], KW_DIR_U, vstart, stack) ||
        N_tooscx(in, V[in->vknt->m], KW_DIR_U, vend, stack))
        return 1;
    return 0;
}

}  // extern "C"
