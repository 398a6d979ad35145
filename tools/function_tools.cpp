// Knot tools of the scalar spline functions of one and two parameters,
// without a change of their values: repeated insertion of one knot,
// refinement by a sorted list, Bezier decomposition, and (for functions of
// two parameters) the removal of copies of one knot without a test. The
// kernels are those of the curve and surface knot tools, run on lines of
// real coefficients; the knot-dependent ratios are computed once and
// shared by every line of a net.
#include <algorithm>
#include <utility>

#include "tools/degree_support.h"

namespace {

using namespace knotwork::detail;

bool strictly_inside(const KnotVector *knots, double x) {
    return x > knots->U[0] && x < knots->U[knots->m];
}

// ---- insertion of one knot -----------------------------------------------

// out = in with u inserted r times into direction dir.
template <class R>
short insert_knot(R *in, double u, long r, short dir, R *out, AllocationStack *in_stack,
                  AllocationStack *out_stack, const char *name) {
    if (check_shape(in, name)) return 1;
    const Along A = along(in, dir);
    if (E_endpar(A.knots, u, name)) return 1;
    long k = 0, s = 0;
    if (N_kntfsm(A.knots, A.d, u, KW_SIDE_RIGHT, &k, &s)) return 1;
    if (s + r > A.d || r < 0) return fail(KW_ERR_PARAMETER, name);
    using E = ElementOf<R>;
    // Scratch first: nothing can fail once an in-place record has changed.
    LocalStack local;
    double **alpha = S_getr2d(A.d, A.d, local);
    E *window = alpha ? element_block<E>(A.d + 1, local) : nullptr;
    if (!window) return 1;
    const double *T = A.knots->U;
    fill_alpha_table(alpha, T, u, k, s, A.d, r);
    R old = *in;
    TargetOf<R> target;
    if (target.prepare(in, out, resized(rec::dims_of(in), dir, r, 0, r), name, in_stack,
                       out_stack))
        return 1;
    with_record_lines(&old, out, dir, [&](const auto &src, const auto &dst) {
        for (long l = 0; l <= A.lines; ++l)
            insert_line(src(l), dst(l), A.N, k, s, r, A.d, window, AlphaFromTable{alpha});
    });
    double *Tbar = knots_along(out, dir);
    copy_knots(T, k + 1, A.knots->m, Tbar, repeat_knot(u, r, Tbar, copy_knots(T, 0, k, Tbar, 0)));
    copy_knots_across(&old, out, dir);
    target.commit();
    return 0;
}

// ---- refinement ----------------------------------------------------------

// The refinement operations on whole lines: line index x of every line.
template <class Src, class Dst>
struct LinesRefineOps {
    Src P;
    Dst Q;
    long lines;
    void old(long dst, long src) {
        for (long l = 0; l <= lines; ++l) Q(l)[dst] = P(l)[src];
    }
    void shift(long dst, long src) {
        for (long l = 0; l <= lines; ++l) Q(l)[dst] = Q(l)[src];
    }
    void blend(long dst, double alpha, long src) {
        for (long l = 0; l <= lines; ++l) {
            const auto q = Q(l);
            q[dst] = mix(alpha, q[dst], 1.0 - alpha, q[src]);
        }
    }
};

// out = in refined in direction dir by X[0..r]; the direction is tested by
// the caller after the empty list.
template <class R>
short refine(R *in, KnotVector *X, short dir, R *out, AllocationStack *in_stack,
             AllocationStack *out_stack, const char *name) {
    if (check_shape(in, name)) return 1;
    const long r = X->m;
    const Along A = along(in, dir);
    if (!strictly_inside(A.knots, X->U[0]) || !strictly_inside(A.knots, X->U[r]))
        return fail(KW_ERR_PARAMETER, name);
    long a = 0, b = 0;
    if (N_kntfsp(A.knots, A.d, X->U[0], KW_SIDE_RIGHT, &a) ||
        N_kntfsp(A.knots, A.d, X->U[r], KW_SIDE_RIGHT, &b))
        return 1;
    ++b;
    R old = *in;
    TargetOf<R> target;
    if (target.prepare(in, out, resized(rec::dims_of(in), dir, r + 1, 0, r + 1), name, in_stack,
                       out_stack))
        return 1;
    double *Tbar = knots_along(out, dir);
    with_record_lines(&old, out, dir, [&](const auto &src, const auto &dst) {
        LinesRefineOps<std::decay_t<decltype(src)>, std::decay_t<decltype(dst)>> ops{src, dst,
                                                                                   A.lines};
        refine_lines(A.knots->U, A.knots->m, A.d, X->U, r, a, b, A.N, Tbar, ops);
    });
    copy_knots_across(&old, out, dir);
    target.commit();
    return 0;
}

// ---- Bezier decomposition --------------------------------------------------

// The decomposition of `count` lines P(c) (knots U, degree p) into
// pieces: piece(seg) gives the cell accessor (k, c) -> element k of line c
// of piece seg, and emit(seg, a, b) closes piece seg on [U[a], U[b]]. With
// one line it cuts a curve function into functions; with the m + 1
// columns of a net it cuts the net into strips in u, and with the p + 1
// rows of a strip it cuts the strip into patches in v.
template <class Src, class Piece, class Emit>
class PieceOps {
public:
    PieceOps(Src P, long p, long count, Piece piece, Emit emit)
        : P_(P), p_(p), count_(count), piece_(piece), emit_(emit) {}

    void start() {
        const auto Q = piece_(seg_);
        for (long k = 0; k <= p_; ++k)
            for (long c = 0; c < count_; ++c) Q(k, c) = P_(c)[k];
    }
    void combine(long k, double a) {
        const auto Q = piece_(seg_);
        for (long c = 0; c < count_; ++c) Q(k, c) = mix(a, Q(k, c), 1.0 - a, Q(k - 1, c));
    }
    void hand(long dst, long src) {
        const auto Q = piece_(seg_);
        const auto next = piece_(seg_ + 1);
        for (long c = 0; c < count_; ++c) next(dst, c) = Q(src, c);
    }
    void load(long dst, long src) {
        const auto next = piece_(seg_ + 1);
        for (long c = 0; c < count_; ++c) next(dst, c) = P_(c)[src];
    }
    void emit(long a, long b) { emit_(seg_, a, b); }
    void advance() { ++seg_; }

private:
    Src P_;
    long p_;
    long count_;
    Piece piece_;
    Emit emit_;
    long seg_ = 0;
};

template <class Src, class Piece, class Emit>
PieceOps<Src, Piece, Emit> piece_ops(Src P, long p, long count, Piece piece, Emit emit) {
    return PieceOps<Src, Piece, Emit>(P, p, count, piece, emit);
}

// Both knot runs of a piece: d + 1 copies of lo, then of hi.
void piece_knots(double *K, long d, double lo, double hi) {
    repeat_knot(hi, d + 1, K, repeat_knot(lo, d + 1, K, 0));
}

// What the decomposition needs: consistent sizes, a degree of at least 1
// and valid knot vectors (a run above the degree would index the pieces
// below zero).
template <class R>
short check_cut_input(R *in, const char *name) {
    if (check_shape(in, name)) return 1;
    KnotVector *k[2];
    const int count = rec::knot_vectors(in, k);
    for (int d = 0; d < count; ++d) {
        const short deg = along(in, static_cast<short>(d + 1)).d;
        if (deg < 1) return fail(KW_ERR_DEGREE, name);
        if (E_kntdef(k[d], deg, name)) return 1;
    }
    return 0;
}

// ---- removal without a test ------------------------------------------------

// Removes u exactly num times from direction dir of a two-parameter record;
// out may be in (its arrays shrink in place) or another record prepared
// with the input's sizes.
template <class R>
short remove_knot(R *in, double u, long num, short dir, R *out, AllocationStack *stack,
                  const char *name) {
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    if (check_shape(in, name)) return 1;
    const Along A = along(in, dir);
    if (E_endpar(A.knots, u, name)) return 1;
    const long d = A.d;
    long r = 0, s = 0;
    if (N_kntfsm(A.knots, A.d, u, KW_SIDE_RIGHT, &r, &s)) return 1;
    if (num > s) return fail(KW_ERR_KNOTS, name);
    using E = ElementOf<R>;
    LocalStack local;
    double *left = S_getr1d(2 * d, local);
    double *right = left ? S_getr1d(2 * d, local) : nullptr;
    E *temp = right ? element_block<E>(2 * d + 1, local) : nullptr;
    if (!temp) return 1;
    const auto sizes = rec::dims_of(in);
    if (out != in) {
        if (rec::prepare(out, sizes, name, stack)) return 1;
        copy_record(in, out);
    }
    double *T = knots_along(out, dir);
    const long mT = A.knots->m;
    with_record_lines(out, out, dir, [&](const auto &lines, const auto &) {
        for (long t = 0; t < num; ++t) {
            RemovalPass rp = removal_indices(r, s, d, t);
            // The ratios of the pass, once for every line, by i - first and
            // j - first.
            for (long i = rp.first, j = rp.last; j - i > t; ++i, --j) {
                left[i - rp.first] = removal_left(T, u, d, i);
                right[j - rp.first] = removal_right(T, u, d, j, t);
            }
            const long first = rp.first;
            const auto ratio = [&](int which, long index) {
                return which == 0 ? left[index - first] : right[index - first];
            };
            for (long l = 0; l <= A.lines; ++l) {
                RemovalPass pass = rp;
                removal_recurrences(pass, lines(l), t, temp, ratio);
                removal_write_back(pass, lines(l), t, temp);
            }
            removal_delete_knot(T, r, mT, t);
        }
        if (num >= 1)
            for (long l = 0; l <= A.lines; ++l) removal_compact(lines(l), A.N, r, s, d, num);
    });
    if (num >= 1) {
        const auto reduced = resized(sizes, dir, -num, 0, -num);
        U_defsfn(out, reduced.n, reduced.m, reduced.p, reduced.q, reduced.mu, reduced.mv);
    }
    return 0;
}

}  // namespace

extern "C" {

short N_toocfi(CurveFunction *in, double u, long r, CurveFunction *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    return insert_knot(in, u, r, KW_DIR_U, out, in_stack, out_stack, "N_TOOCFI");
}

short N_toocfr(CurveFunction *in, KnotVector *X, CurveFunction *out, AllocationStack *in_stack,
               AllocationStack *out_stack) {
    static const char *const name = "N_TOOCFR";
    if (X->m < 0) return fail(KW_ERR_ARGUMENT, name);
    return refine(in, X, KW_DIR_U, out, in_stack, out_stack, name);
}

short N_toocfd(CurveFunction *in, CurveFunction ***out, long *last, AllocationStack *stack) {
    static const char *const name = "N_TOOCFD";
    if (check_cut_input(in, name)) return 1;
    const short p = in->p;
    long count = 0;
    N_kntnsp(in->knt, p, &count);
    CurveFunction **pieces = S_getcf2(p, p, 2 * p + 1, count - 1, stack);
    if (!pieces) return 1;
    LocalStack local;
    double *alpha = S_getr1d(p, local);
    if (!alpha) return 1;
    const double *U = in->knt->U;
    auto ops = piece_ops(
        ArrayLines<double>{in->cvl->f}, p, 1,
        [&](long g) {
            double *f = pieces[g]->cvl->f;
            return [f](long k, long) -> double & { return f[k]; };
        },
        [&](long g, long a, long b) { piece_knots(pieces[g]->knt->U, p, U[a], U[b]); });
    decompose(U, in->knt->m, p, alpha, ops);
    *out = pieces;
    *last = count - 1;
    return 0;
}

short N_toosfi(SurfaceFunction *in, double u, long r, short dir, SurfaceFunction *out,
               AllocationStack *in_stack, AllocationStack *out_stack) {
    static const char *const name = "N_TOOSFI";
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    return insert_knot(in, u, r, dir, out, in_stack, out_stack, name);
}

short N_toosfr(SurfaceFunction *in, KnotVector *X, short dir, SurfaceFunction *out,
               AllocationStack *in_stack, AllocationStack *out_stack) {
    static const char *const name = "N_TOOSFR";
    if (X->m < 0) return fail(KW_ERR_ARGUMENT, name);
    if (!direction_valid(dir)) return fail(KW_ERR_OPTION, name);
    return refine(in, X, dir, out, in_stack, out_stack, name);
}

short N_toosfm(SurfaceFunction *in, double u, long num, short dir, SurfaceFunction *out,
               AllocationStack *stack) {
    return remove_knot(in, u, num, dir, out, stack, "N_TOOSFM");
}

short N_toosfd(SurfaceFunction *in, SurfaceFunction ****patches, long *lastU, long *lastV,
               AllocationStack *stack) {
    static const char *const name = "N_TOOSFD";
    if (check_cut_input(in, name)) return 1;
    const short p = in->p;
    const short q = in->q;
    long su = 0, sv = 0;
    N_kntnsp(in->uknt, p, &su);
    N_kntnsp(in->vknt, q, &sv);
    SurfaceFunction ***out = S_getsf3(p, q, p, q, 2 * p + 1, 2 * q + 1, su - 1, sv - 1, stack);
    if (!out) return 1;
    const long m = in->svl->m;
    LocalStack local;
    double **strip[2];
    strip[0] = S_getr2d(p, m, local);
    strip[1] = strip[0] ? S_getr2d(p, m, local) : nullptr;
    double *alpha_u = strip[1] ? S_getr1d(p, local) : nullptr;
    double *alpha_v = alpha_u ? S_getr1d(q, local) : nullptr;
    if (!alpha_v) return 1;
    const double *U = in->uknt->U;
    const double *V = in->vknt->U;
    // Strips of p + 1 rows in u (all columns at once), S and T exchanging
    // roles; each finished strip is cut in v straight into its patches.
    auto strips = piece_ops(
        ColumnLines<double>{in->svl->f}, p, m + 1,
        [&](long g) {
            double **S = strip[g % 2];
            return [S](long k, long c) -> double & { return S[k][c]; };
        },
        [&](long g, long a, long b) {
            double **S = strip[g % 2];
            SurfaceFunction **row = out[g];
            // The strip cut in v: its rows are the lines, the patches are
            // stored [u][v].
            auto cut = piece_ops(
                RowLines<double>{S}, q, p + 1,
                [&](long h) {
                    double **f = row[h]->svl->f;
                    return [f](long k, long c) -> double & { return f[c][k]; };
                },
                [&](long h, long av, long bv) {
                    piece_knots(row[h]->uknt->U, p, U[a], U[b]);
                    piece_knots(row[h]->vknt->U, q, V[av], V[bv]);
                });
            decompose(V, in->vknt->m, q, alpha_v, cut);
        });
    decompose(U, in->uknt->m, p, alpha_u, strips);
    *patches = out;
    *lastU = su - 1;
    *lastV = sv - 1;
    return 0;
}

}  // extern "C"
