// Surface knot insertion in one direction without a change of shape:
// repeated insertion of one knot, refinement by a sorted list, and insertion
// of the knot that puts a new row or column of control points through the
// foot of a given point on the control net.
#include <algorithm>
#include <cmath>

#include "tools/tool_support.h"

namespace {

using namespace knotwork::detail;

// How the points of a net combine in a refinement sweep. kMarked: any mix
// of 2-D and non-rational markers, each combination tests them (mix). The
// two plain kinds hold for nets whose points are all 3-D and all
// non-rational (kPlain) or all rational (kPlainRational), with every stored
// value below kPlainLimit in size, refined on sorted knots by a sorted
// list: such a sweep only forms convex combinations of them, so no result
// can reach a marker value and the combination is the same sum of
// products without the tests.
enum NetKind { kMarked, kPlain, kPlainRational };

bool sorted(const double *U, long m) {
    for (long k = 0; k < m; ++k)
        if (!(U[k] <= U[k + 1])) return false;
    return true;
}

NetKind net_kind(ControlPoint **P, long n, long m, const KnotVector *T, const KnotVector *X) {
    if (!sorted(T->U, T->m) || !sorted(X->U, X->m)) return kMarked;
    const bool rational = is_rational(P[0][0]);
    for (long i = 0; i <= n; ++i)
        for (long j = 0; j <= m; ++j) {
            if (!plain_point(P[i][j], rational)) return kMarked;
        }
    return rational ? kPlainRational : kPlain;
}

// The refinement operations on whole lines of a net: in direction 1 line i
// is row i (all columns at once), in direction 2 it is column i. The
// direction and the kind of the net are template arguments, so that each
// sweep runs without a per-point test of them (a row line walks one
// contiguous array).
template <short Dir, NetKind Kind>
struct NetRefineOps {
    ControlPoint **P;
    ControlPoint **Q;
    long across;  // highest index across a line

    static ControlPoint &at(ControlPoint **A, long line, long x) {
        return Dir == KW_DIR_U ? A[line][x] : A[x][line];
    }
    // New line dst = line src of S (the old net or the new one).
    void copy(ControlPoint **S, long dst, long src) {
        if (Dir == KW_DIR_U) {
            const ControlPoint *s = S[src];
            ControlPoint *d = Q[dst];
            for (long x = 0; x <= across; ++x) d[x] = s[x];
        } else {
            for (long x = 0; x <= across; ++x) Q[x][dst] = S[x][src];
        }
    }
    void old(long dst, long src) { copy(P, dst, src); }
    void shift(long dst, long src) { copy(Q, dst, src); }
    void blend(long dst, double alpha, long src) {
        const double beta = 1.0 - alpha;
        for (long x = 0; x <= across; ++x) {
            ControlPoint &q = at(Q, dst, x);
            const ControlPoint &o = at(Q, src, x);
            if (Kind == kMarked) {
                q = mix(alpha, q, beta, o);
            } else {
                q.wx = alpha * q.wx + beta * o.wx;
                q.wy = alpha * q.wy + beta * o.wy;
                q.wz = alpha * q.wz + beta * o.wz;
                if (Kind == kPlainRational) q.w = alpha * q.w + beta * o.w;
            }
        }
    }
};

// The sweep of refine_lines over a net with the operations of its
// direction and kind.
template <short Dir>
void refine_net(const Direction &D, const double *X, long r, long a, long b, ControlPoint **P,
                ControlPoint **Q, NetKind kind, double *Tbar) {
    const double *T = D.knots->U;
    const long mT = D.knots->m;
    if (kind == kPlain) {
        NetRefineOps<Dir, kPlain> ops{P, Q, D.lines};
        refine_lines(T, mT, D.d, X, r, a, b, D.N, Tbar, ops);
    } else if (kind == kPlainRational) {
        NetRefineOps<Dir, kPlainRational> ops{P, Q, D.lines};
        refine_lines(T, mT, D.d, X, r, a, b, D.N, Tbar, ops);
    } else {
        NetRefineOps<Dir, kMarked> ops{P, Q, D.lines};
        refine_lines(T, mT, D.d, X, r, a, b, D.N, Tbar, ops);
    }
}

// The result sizes of a surface that gains `extra` lines in a direction.
rec::Dims2 grown(const Surface *s, short dir, long extra) {
    rec::Dims2 d = rec::dims_of(s);
    if (dir == KW_DIR_U) {
        d.n += extra;
        d.mu += extra;
    } else {
        d.m += extra;
        d.mv += extra;
    }
    return d;
}

// The knots of the direction that does not change, copied whole.
void copy_other_knots(const Surface *old, Surface *out, short dir) {
    const KnotVector *src = dir == KW_DIR_U ? old->vknt : old->uknt;
    KnotVector *dst = dir == KW_DIR_U ? out->vknt : out->uknt;
    copy_knots(src->U, 0, src->m, dst->U, 0);
}

double *direction_knots(Surface *s, short dir) {
    return dir == KW_DIR_U ? s->uknt->U : s->vknt->U;
}

bool direction_valid(short dir) { return dir == KW_DIR_U || dir == KW_DIR_V; }

}  // namespace

extern "C" {

short N_tooski(Surface *in, double u, long r, short dir, Surface *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOSKI";
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    if (check_surface_shape(in, name)) return 1;
    const Direction D = direction_of(in, dir);
    if (E_endpar(D.knots, u, name)) return 1;
    long k = 0, s = 0;
    if (N_kntfsm(D.knots, static_cast<short>(D.d), u, KW_SIDE_RIGHT, &k, &s)) return 1;
    if (s + r > D.d || r < 0) return fail(KW_ERR_PARAMETER, name);
    // Scratch first: nothing can fail once an in-place record has changed.
    const long dmax = std::max(in->p, in->q);
    LocalStack local;
    double **alpha = S_getr2d(dmax, dmax, local);
    if (!alpha) return 1;
    ControlPoint *R = S_getc1d(dmax, local);
    if (!R) return 1;
    const double *T = D.knots->U;
    const long mT = D.knots->m;
    fill_alpha_table(alpha, T, u, k, s, D.d, r);

    Surface old = *in;
    SurfaceTarget target;
    if (target.prepare(in, out, grown(in, dir, r), name, in_stack, out_stack)) return 1;
    const AlphaFromTable coefficients{alpha};
    for_each_line(dir, old.net->Pw, out->net->Pw, D.lines, [&](const auto &P, const auto &Q) {
        insert_line(P, Q, D.N, k, s, r, D.d, R, coefficients);
    });
    double *Tbar = direction_knots(out, dir);
    long w = copy_knots(T, 0, k, Tbar, 0);
    w = repeat_knot(u, r, Tbar, w);
    copy_knots(T, k + 1, mT, Tbar, w);
    copy_other_knots(&old, out, dir);
    target.commit();
    return 0;
}

short N_toosrf(Surface *in, KnotVector *X, short dir, Surface *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOSRF";
    const long r = X->m;
    if (r < 0) return fail(KW_ERR_ARGUMENT, name);
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    if (check_surface_shape(in, name)) return 1;
    const Direction D = direction_of(in, dir);
    if (E_endpar(D.knots, X->U[0], name) || E_endpar(D.knots, X->U[r], name)) return 1;
    long a = 0, b = 0;
    const short d = static_cast<short>(D.d);
    if (N_kntfsp(D.knots, d, X->U[0], KW_SIDE_RIGHT, &a) ||
        N_kntfsp(D.knots, d, X->U[r], KW_SIDE_RIGHT, &b))
        return 1;
    ++b;
    const rec::Dims2 dims = grown(in, dir, r + 1);
    const NetKind kind = net_kind(in->net->Pw, in->net->n, in->net->m, D.knots, X);
    const auto sweep = [&](ControlPoint **P, ControlPoint **Q, double *Tbar) {
        if (dir == KW_DIR_U)
            refine_net<KW_DIR_U>(D, X->U, r, a, b, P, Q, kind, Tbar);
        else
            refine_net<KW_DIR_V>(D, X->U, r, a, b, P, Q, kind, Tbar);
    };
    if (in == out) {
        // In place only the net's points and the refined direction's knots
        // change.
        return refill_in_place(in, dims, dir, in_stack, [&](ControlPoint **Q, double *Tbar) {
            sweep(in->net->Pw, Q, Tbar);
            return true;
        });
    }
    Surface old = *in;
    SurfaceTarget target;
    if (target.prepare(in, out, dims, name, in_stack, out_stack)) return 1;
    sweep(old.net->Pw, out->net->Pw, direction_knots(out, dir));
    copy_other_knots(&old, out, dir);
    target.commit();
    return 0;
}

short N_toosik(Surface *in, Surface *out, AllocationStack *in_stack, AllocationStack *out_stack,
               Point P) {
    static const char *const name = "N_TOOSIK";
    if (check_surface_shape(in, name)) return 1;
    double u = 0.0;
    short dir = KW_DIR_U;
    {
        LocalStack local;
        PointNet net;
        if (U_mapcnt(in, 0, in->net->n, 0, in->net->m, &net, local)) return 1;
        Point foot;
        long i = 0, j = 0;
        short kind = 0, found = 0;
        double t = 0.0;
        if (G_netleg(&net, P, &foot, &i, &j, &kind, &t, &found)) return 1;
        if (!found) return fail(KW_ERR_ARGUMENT, name);
        dir = kind == 1 ? KW_DIR_U : KW_DIR_V;
        // The leg's second net point.
        const long i2 = dir == KW_DIR_U ? i + 1 : i;
        const long j2 = dir == KW_DIR_U ? j : j + 1;
        ControlPoint **Pw = in->net->Pw;
        if (is_rational(Pw[0][0])) {
            double d1 = 0.0, d2 = 0.0;
            G_dispop(foot, net.pts[i][j], &d1);
            G_dispop(foot, net.pts[i2][j2], &d2);
            const double w1 = Pw[i][j].w;
            const double w2 = Pw[i2][j2].w;
            t = w1 * d1 / (w1 * d1 + w2 * d2);
        }
        if (dir == KW_DIR_U) {
            const double *U = in->uknt->U;
            u = U[i + 1] + t * (U[i + in->p + 1] - U[i + 1]);
        } else {
            const double *V = in->vknt->U;
            u = V[j + 1] + t * (V[j + in->q + 1] - V[j + 1]);
        }
    }
    return N_tooski(in, u, 1, dir, out, in_stack, out_stack);
}

}  // extern "C"
