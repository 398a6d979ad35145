// The frame shared by the insertion and subdivision tools: the two-stack
// preparation of a result that may be the input record itself, and the
// line-by-line view of a control net.
#ifndef KNOTWORK_TOOLS_TOOL_SUPPORT_H
#define KNOTWORK_TOOLS_TOOL_SUPPORT_H

#include <algorithm>

#include "basis/basis_inline.h"
#include "core/record_traits.h"
#include "tools/knot_kernels.h"

namespace knotwork::detail {

// New parts of the given sizes on the stack, attached to the record only
// when every part exists; on a failure the parts taken are released again
// and the record is untouched.
inline short attach_new_parts(Curve *c, const rec::Dims1 &d, AllocationStack *stack) {
    ControlPolygon *pol = S_getpol(d.n, stack);
    if (!pol) return 1;
    KnotVector *knt = S_getknt(d.m, stack);
    if (!knt) {
        U_kilc1d(pol->Pw, stack);
        U_kilpol(pol, stack);
        return 1;
    }
    U_makcu1(c, pol, d.p, knt);
    return 0;
}

inline void release_knots(KnotVector *k, AllocationStack *stack) {
    if (!k) return;
    U_kilr1d(k->U, stack);
    U_kilknt(k, stack);
}

inline short attach_new_parts(Surface *s, const rec::Dims2 &d, AllocationStack *stack) {
    ControlNet *net = S_getnet(d.n, d.m, stack);
    if (!net) return 1;
    KnotVector *uk = S_getknt(d.mu, stack);
    KnotVector *vk = uk ? S_getknt(d.mv, stack) : nullptr;
    if (!vk) {
        release_knots(uk, stack);
        U_kilc2d(net->Pw, stack);
        U_kilnet(net, stack);
        return 1;
    }
    U_maksu1(s, net, d.p, d.q, uk, vk);
    return 0;
}

inline void release_parts(Curve *c, AllocationStack *stack) { U_kilcur(c, stack); }
inline void release_parts(Surface *s, AllocationStack *stack) { U_kilsur(s, stack); }

// The result of a tool that follows the two-stack convention. In place
// (out is the input record) the record's fields are kept, new parts of the
// result sizes are attached from the input's stack, and after success the
// old parts are released from that stack (blocks not on it stay where they
// are). A separate result is prepared on the output stack by the output
// protocol. The caller reads the input's arrays through pointers taken
// before prepare().
template <class R, class Dims>
class ResultTarget {
public:
    short prepare(R *in, R *out, const Dims &d, const char *name, AllocationStack *in_stack,
                  AllocationStack *out_stack) {
        record_ = out;
        in_place_ = (in == out);
        if (!in_place_) return rec::prepare(out, d, name, out_stack);
        saved_ = *in;
        stack_ = in_stack;
        return attach_new_parts(in, d, in_stack);
    }
    // Success: the old parts of an in-place input leave its stack.
    void commit() {
        if (in_place_) release_parts(&saved_, stack_);
    }
    // Failure after prepare(): an in-place input gets its old parts back.
    void undo() {
        if (!in_place_) return;
        R fresh = *record_;
        *record_ = saved_;
        release_parts(&fresh, stack_);
    }

private:
    R *record_ = nullptr;
    bool in_place_ = false;
    R saved_{};
    AllocationStack *stack_ = nullptr;
};

// N_toossg without the checks of the surface's shape, degrees and knots,
// for callers that take many windows of one surface they have checked:
// the sub-patch over [ua, ub] x [va, vb], with the same results and the
// same errors otherwise.
short surface_window(Surface *in, double ua, double ub, double va, double vb, Surface *out,
                     AllocationStack *in_stack, AllocationStack *out_stack);

using CurveTarget = ResultTarget<Curve, rec::Dims1>;
using SurfaceTarget = ResultTarget<Surface, rec::Dims2>;

// The in-place road of the tools that change a record's points and the
// knots of one direction only: new point and knot arrays of the result
// sizes d come from the stack, fill(Q, T) writes them (reading the old
// ones) and returns true, and then the old arrays leave the stack (blocks
// not on it stay where they are) and the record takes the new arrays,
// sizes and degrees. The records themselves, and a surface's knots across,
// stay. 1 with the allocator's error 15, or when fill returns false, with
// the record as it was.
template <class Fill>
short refill_in_place(Curve *c, const rec::Dims1 &d, short, AllocationStack *stack, Fill fill) {
    ControlPoint *Q = S_getc1d(d.n, stack);
    if (!Q) return 1;
    double *T = S_getr1d(d.m, stack);
    if (!T || !fill(Q, T)) {
        if (T) U_kilr1d(T, stack);
        U_kilc1d(Q, stack);
        return 1;
    }
    U_kilc1d(c->pol->Pw, stack);
    U_kilr1d(c->knt->U, stack);
    c->pol->Pw = Q;
    c->pol->n = d.n;
    c->knt->U = T;
    c->knt->m = d.m;
    c->p = d.p;
    return 0;
}

template <class Fill>
short refill_in_place(Surface *s, const rec::Dims2 &d, short dir, AllocationStack *stack,
                      Fill fill) {
    ControlPoint **Q = S_getc2d(d.n, d.m, stack);
    if (!Q) return 1;
    const long mT = dir == KW_DIR_U ? d.mu : d.mv;
    double *T = S_getr1d(mT, stack);
    if (!T || !fill(Q, T)) {
        if (T) U_kilr1d(T, stack);
        U_kilc2d(Q, stack);
        return 1;
    }
    KnotVector *knots = dir == KW_DIR_U ? s->uknt : s->vknt;
    U_kilc2d(s->net->Pw, stack);
    U_kilr1d(knots->U, stack);
    s->net->Pw = Q;
    s->net->n = d.n;
    s->net->m = d.m;
    knots->U = T;
    knots->m = mT;
    s->p = d.p;
    s->q = d.q;
    return 0;
}

// Copies knots src[from..to] to dst starting at w; returns the next w.
inline long copy_knots(const double *src, long from, long to, double *dst, long w) {
    if (to < from) return w;
    std::copy(src + from, src + to + 1, dst + w);
    return w + (to - from + 1);
}

// Writes `count` copies of v to dst starting at w; returns the next w.
inline long repeat_knot(double v, long count, double *dst, long w) {
    for (long i = 0; i < count; ++i) dst[w++] = v;
    return w;
}

// A surface seen along one direction: direction 1 runs along u (the lines
// are the columns of the net, knots U, degree p), direction 2 along v (the
// rows, knots V, degree q).
struct Direction {
    KnotVector *knots;  // knots of the direction
    long d;             // its degree
    long N;             // highest index along a line
    long lines;         // highest line index
};

inline Direction direction_of(const Surface *s, short dir) {
    if (dir == KW_DIR_U) return {s->uknt, s->p, s->net->n, s->net->m};
    return {s->vknt, s->q, s->net->m, s->net->n};
}

// Runs f(P_line, Q_line) for every line of two nets along the direction.
template <class F>
void for_each_line(short dir, ControlPoint **P, ControlPoint **Q, long lines, const F &f) {
    for (long l = 0; l <= lines; ++l) {
        if (dir == KW_DIR_U)
            f(Column<ControlPoint>{P, l}, Column<ControlPoint>{Q, l});
        else
            f(Row<ControlPoint>{P[l]}, Row<ControlPoint>{Q[l]});
    }
}

// Runs f(line) on column c (direction 1) or row c (direction 2) of a net.
template <class F>
void on_line(short dir, ControlPoint **P, long c, const F &f) {
    if (dir == KW_DIR_U)
        f(Column<ControlPoint>{P, c});
    else
        f(Row<ControlPoint>{P[c]});
}

}  // namespace knotwork::detail

#endif
