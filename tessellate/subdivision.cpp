// Subdivision of the rescaled parameter domain into boxes over which the
// surface is flat, each classified against the trim loops, and the grid of
// the box corners that the triangulation works on.
#include <algorithm>
#include <cmath>

#include "core/internal.h"
#include "tools/tool_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;

constexpr const char *kName = "N_TESSUB";

// The corner points, growing by doubling: coordinates, corner flags and the
// class of the box whose low corner each point is (-2 none).
struct Corners {
    double *u = nullptr, *v = nullptr;
    short *fu = nullptr, *fv = nullptr, *cls = nullptr;
    long cap = -1;  // highest index allocated

    short allocate(long c, AllocationStack *s) {
        u = S_getr1d(c, s);
        v = u ? S_getr1d(c, s) : nullptr;
        fu = v ? S_getf1d(c, s) : nullptr;
        fv = fu ? S_getf1d(c, s) : nullptr;
        cls = fv ? S_getf1d(c, s) : nullptr;
        if (!cls) return 1;
        cap = c;
        std::fill(cls, cls + c + 1, static_cast<short>(-2));
        return 0;
    }
    short grow(AllocationStack *s) {
        const long c = 2 * cap;
        if (U_ralr1d(&u, cap, c, s) || U_ralr1d(&v, cap, c, s) || U_ralf1d(&fu, cap, c, s) ||
            U_ralf1d(&fv, cap, c, s) || U_ralf1d(&cls, cap, c, s))
            return 1;
        std::fill(cls + cap + 1, cls + c + 1, static_cast<short>(-2));
        cap = c;
        return 0;
    }
    void set(long i, double pu, double pv, short f_u, short f_v) {
        u[i] = pu;
        v[i] = pv;
        fu[i] = f_u;
        fv[i] = f_v;
    }
};

// The stack of boxes still to be examined: corner indices and class.
struct Boxes {
    long *b[4] = {nullptr, nullptr, nullptr, nullptr};
    short *cls = nullptr;
    long cap = -1;

    short allocate(long c, AllocationStack *s) {
        for (auto &a : b)
            if (!(a = S_geti1d(c, s))) return 1;
        if (!(cls = S_getf1d(c, s))) return 1;
        cap = c;
        return 0;
    }
    short grow(AllocationStack *s) {
        const long c = 2 * cap;
        for (auto &a : b)
            if (U_rali1d(&a, cap, c, s)) return 1;
        if (U_ralf1d(&cls, cap, c, s)) return 1;
        cap = c;
        return 0;
    }
    void set(long k, long i0, long i1, long i2, long i3, short c) {
        b[0][k] = i0;
        b[1][k] = i1;
        b[2][k] = i2;
        b[3][k] = i3;
        cls[k] = c;
    }
};

// The patches of the boxes on the stack that were split from their
// parent's patch instead of cut out of the surface again: one record per
// stack slot, all of the capacity of a few knot spans each way, and two
// spare records that the halves of a split are written to before they
// take their slots.
struct Patches {
    Surface **slot = nullptr;  // per stack slot; null: none made yet
    short *held = nullptr;     // 1: slot[k] holds the patch of box k
    long cap = -1;
    long n = -1, m = -1, mu = -1, mv = -1;  // the capacity of every record
    short p = 0, q = 0;
    Surface *spare[2] = {nullptr, nullptr};

    short allocate(long c, const Surface *s, AllocationStack *stack) {
        p = s->p;
        q = s->q;
        n = std::min(s->net->n, 2L * p + 1);
        m = std::min(s->net->m, 2L * q + 1);
        mu = n + p + 1;
        mv = m + q + 1;
        return resize(c, stack);
    }
    short resize(long c, AllocationStack *stack) {
        Surface **fresh = S_getsua(c, stack);
        short *flags = fresh ? S_getf1d(c, stack) : nullptr;
        if (!flags) return 1;
        for (long k = 0; k <= c; ++k) {
            fresh[k] = (k <= cap) ? slot[k] : nullptr;
            flags[k] = (k <= cap) ? held[k] : 0;
        }
        slot = fresh;
        held = flags;
        cap = c;
        return 0;
    }
    // True when a patch of w's size fits the records.
    bool fits(const Surface *w) const { return w->net->n <= n && w->net->m <= m; }
    // Splits w at t across direction dir into the spares, which then take
    // the slots k and k + 1 (the records found there become the spares).
    short split(Surface *w, double t, short dir, long k, AllocationStack *stack) {
        for (Surface *&r : spare) {
            if (!r && !(r = S_getsur(n, m, p, q, mu, mv, stack))) return 1;
            U_defsur(r, n, m, p, q, mu, mv);
        }
        if (N_toossp(w, t, dir, spare[0], spare[1], stack)) return 1;
        for (int h = 0; h < 2; ++h) {
            Surface *r = slot[k + h];
            slot[k + h] = spare[h];
            held[k + h] = 1;
            spare[h] = r;
        }
        return 0;
    }
};

// The initial sizes from the expected number of boxes. The ratio is
// clamped to [1, 500000] (a ratio that is not a number counts as 1), so
// that the conversions to integers are always defined.
struct Sizes {
    long c1, nb, c2;
};

Sizes initial_sizes(double area, double tol) {
    double ratio = area / tol;
    ratio = !(ratio >= 1.0) ? 1.0 : std::min(ratio, 500000.0);
    Sizes s;
    s.c1 = std::max(static_cast<long>(0.25 * ratio), 6L);
    if (s.c1 < 20000) s.c1 *= 2;
    s.nb = std::max(static_cast<long>(4.0 * std::sqrt(ratio)), 20L);
    s.c2 = 2 * std::max(static_cast<long>(4.0 * std::log(ratio)), 4L);
    return s;
}

// The split value mid of [lo, hi], moved g away from the nearest loop
// extreme (lowest values `low`, highest `high`, per region and loop) when
// that extreme lies within g of it and the moved line stays in the box.
double split_value(double lo, double hi, double g, double whole, double **low, double **high,
                   const long *loopLast, long R) {
    double mid = 0.5 * (lo + hi);
    if (!(hi - mid > g)) return mid;
    double best = whole, e = 0.0;
    bool is_low = true;
    for (long r = 0; r <= R; ++r)
        for (long l = 0; l <= loopLast[r]; ++l) {
            const double cand[2] = {low[r][l], high[r][l]};
            for (int k = 0; k < 2; ++k)
                if (std::fabs(cand[k] - mid) < best) {
                    best = std::fabs(cand[k] - mid);
                    e = cand[k];
                    is_low = (k == 0);
                }
        }
    if (best < g) {
        if (is_low && e - g > lo) mid = e - g;
        if (!is_low && e + g < hi) mid = e + g;
    }
    return mid;
}

// Moves the split value mid of the range [lo, hi] (u when along_u, else v)
// off every loop vertex that lies within g of the split line inside the
// box's other range [olo, ohi]: a loop vertex on a box side, above all one
// where two loops touch, would make the box sides cut the loops at their
// vertices. The nearest clear value among mid +- 3g, +- 6g, ... inside the
// range is taken; without one, mid stays.
double clear_of_vertices(double mid, double lo, double hi, double olo, double ohi, double g,
                         bool along_u, double ***U, double ***V, const long *loopLast,
                         long **pointLast, long R) {
    auto clear = [&](double x) {
        for (long r = 0; r <= R; ++r)
            for (long l = 0; l <= loopLast[r]; ++l) {
                const double *a = along_u ? U[r][l] : V[r][l];
                const double *b = along_u ? V[r][l] : U[r][l];
                for (long k = 0; k < pointLast[r][l]; ++k)
                    if (std::fabs(a[k] - x) < g && b[k] >= olo - g && b[k] <= ohi + g) return false;
            }
        return true;
    };
    if (clear(mid)) return mid;
    for (int step = 1; step <= 8; ++step)
        for (double sign : {1.0, -1.0}) {
            const double x = mid + sign * 3.0 * g * step;
            if (x - lo > g && hi - x > g && clear(x)) return x;
        }
    return mid;
}

// Single box: every loop clamped into the domain and freed of points
// within t of their predecessor while it keeps more than four points.
void clean_loops(double ***U, double ***V, const long *loopLast, long **pointLast, long R,
                 double LU, double LV, double t) {
    for (long r = 0; r <= R; ++r)
        for (long l = 0; l <= loopLast[r]; ++l) {
            double *u = U[r][l], *v = V[r][l];
            long &n = pointLast[r][l];
            for (long i = 0; i <= n; ++i) {
                u[i] = std::clamp(u[i], 0.0, LU);
                v[i] = std::clamp(v[i], 0.0, LV);
            }
            long i = 1;
            while (i <= n) {
                const double du = u[i] - u[i - 1], dv = v[i] - v[i - 1];
                if (n > 3 && du * du + dv * dv <= t * t) {
                    for (long k = i; k < n; ++k) {
                        u[k] = u[k + 1];
                        v[k] = v[k + 1];
                    }
                    --n;
                } else {
                    ++i;
                }
            }
        }
}

}  // namespace

extern "C" {

short N_tessub(Surface *surface, double tol, double ***U, double ***V, long *loopLast,
               long **pointLast, long R, double **loopUmin, double **loopUmax, double **loopVmin,
               double **loopVmax, double t, double **outU, double **outV, short **outFu,
               short **outFv, long *outN, long ***outG, short ***outK, long *outNu, long *outNv,
               AllocationStack *workStack, AllocationStack *meshStack) {
    if (!(tol >= MTOL)) return fail(KW_ERR_TESSELLATION, kName);
    const double LU = TES_LENU, LV = TES_LENV;
    ParameterRectangle domain;
    G_makrct(&domain, 0.0, LU, 0.0, LV);
    U_surkts(surface, 3, domain);

    const Sizes sizes = initial_sizes(TES_AREA, tol);
    const double g = 20.0 * t;
    LocalStack local;
    Corners pts;
    Boxes boxes;
    if (pts.allocate(sizes.c1, local) || boxes.allocate(sizes.c2, local)) return 1;
    long n = 0, m = 0, mu = 0, mv = 0;
    short p = 0, q = 0;
    U_surind(surface, &n, &m, &mu, &mv);
    U_surdeg(surface, &p, &q);
    Surface work;
    if (U_getsur(&work, n, m, p, q, mu, mv, local)) return 1;
    // A patch of a few knot spans is halved into the patches of its two
    // boxes, which costs far less than cutting each of them out of the
    // surface again.
    const bool splits = p >= 1 && q >= 1;
    Patches patches;
    if (splits && patches.allocate(boxes.cap, surface, local)) return 1;

    // The whole domain is the first box.
    pts.set(0, 0.0, 0.0, 1, 1);
    pts.set(1, LU, 0.0, 0, 1);
    pts.set(2, 0.0, LV, 1, 0);
    pts.set(3, LU, LV, 0, 0);
    long last = 3;
    const short c0 = N_tesbit(U, V, loopLast, pointLast, R, loopUmin, loopUmax, loopVmin,
                              loopVmax, 0.0, LU, 0.0, LV, t);
    boxes.set(0, 0, 1, 2, 3, c0);
    pts.cls[0] = c0;
    long top = 0;
    bool checked = false;

    while (top >= 0) {
        const long i0 = boxes.b[0][top], i1 = boxes.b[1][top];
        const long i2 = boxes.b[2][top], i3 = boxes.b[3][top];
        const double ua = pts.u[i0], ub = pts.u[i3], va = pts.v[i0], vb = pts.v[i3];
        if (!(ub - ua >= PTOL) || !(vb - va >= PTOL)) return fail(KW_ERR_PARAMETER, kName);
        const short k = boxes.cls[top];
        const long slot = top;
        --top;
        if (k == -1) continue;

        // The box's patch: split from its parent's, or a window of the
        // surface (the first one checks the surface; the others take it as
        // checked).
        Surface *patch = &work;
        if (splits && patches.held[slot]) {
            patch = patches.slot[slot];
        } else {
            U_defsur(&work, n, m, p, q, mu, mv);
            if (checked ? knotwork::detail::surface_window(surface, ua, ub, va, vb, &work,
                                                           meshStack, local)
                        : N_toossg(surface, ua, ub, va, vb, &work, meshStack, local))
                return 1;
            checked = true;
        }
        // A patch found bent without a direction is halved across its
        // longer side; a test that wrote no flag, or ran out of storage,
        // ends the subdivision with its error.
        short flat = -1;
        short d = (vb - va >= ub - ua) ? 1 : 2;
        if (U_issurf(patch, tol, &flat, &d) != 0 && (flat == -1 || NERR.code == KW_ERR_MEMORY))
            return 1;
        if (flat == 1) continue;

        if (last + 2 > pts.cap && pts.grow(local)) return 1;
        const long a = last + 1, b = last + 2;
        if (d == 1) {
            const double vm =
                clear_of_vertices(split_value(va, vb, g, LV, loopVmin, loopVmax, loopLast, R), va,
                                  vb, ua, ub, g, false, U, V, loopLast, pointLast, R);
            pts.set(a, ua, vm, 1, 1);
            pts.set(b, ub, vm, 0, 1);
        } else {
            const double um =
                clear_of_vertices(split_value(ua, ub, g, LU, loopUmin, loopUmax, loopLast, R), ua,
                                  ub, va, vb, g, true, U, V, loopLast, pointLast, R);
            pts.set(a, um, va, 1, 1);
            pts.set(b, um, vb, 1, 0);
        }
        if (top + 2 > boxes.cap &&
            (boxes.grow(local) || (splits && patches.resize(boxes.cap, local))))
            return 1;
        long first[4], second[4];
        if (d == 1) {
            const long f[4] = {i0, i1, a, b}, s[4] = {a, b, i2, i3};
            std::copy(f, f + 4, first);
            std::copy(s, s + 4, second);
        } else {
            const long f[4] = {i0, a, i2, b}, s[4] = {a, i1, b, i3};
            std::copy(f, f + 4, first);
            std::copy(s, s + 4, second);
        }
        short k1 = 1, k2 = 1;
        if (k != 1) {
            k1 = N_tesbit(U, V, loopLast, pointLast, R, loopUmin, loopUmax, loopVmin, loopVmax,
                          pts.u[first[0]], pts.u[first[3]], pts.v[first[0]], pts.v[first[3]], t);
            k2 = N_tesbit(U, V, loopLast, pointLast, R, loopUmin, loopUmax, loopVmin, loopVmax,
                          pts.u[second[0]], pts.u[second[3]], pts.v[second[0]],
                          pts.v[second[3]], t);
        }
        boxes.set(top + 1, first[0], first[1], first[2], first[3], k1);
        boxes.set(top + 2, second[0], second[1], second[2], second[3], k2);
        if (splits) {
            patches.held[top + 1] = patches.held[top + 2] = 0;
            if (patches.fits(patch) &&
                patches.split(patch, d == 1 ? pts.v[a] : pts.u[a], d == 1 ? KW_DIR_V : KW_DIR_U,
                              top + 1, local))
                return 1;
        }
        pts.cls[i0] = k1;
        pts.cls[a] = k2;
        last += 2;
        top += 2;
    }

    // The distinct corner coordinates, sorted.
    RealBucketTable tu = nullptr, tv = nullptr;
    if (M_inrhas(&tu, sizes.nb, local) || M_inrhas(&tv, sizes.nb, local)) return 1;
    long nu = -1, nv = -1;
    for (long j = 0; j <= last; ++j)
        if (M_uprhas(tu, sizes.nb, 0.0, pts.u[j], LU, &nu, local) ||
            M_uprhas(tv, sizes.nb, 0.0, pts.v[j], LV, &nv, local))
            return 1;
    double *su = S_getr1d(nu, local);
    double *sv = su ? S_getr1d(nv, local) : nullptr;
    if (!sv) return 1;
    M_rerhas(tu, sizes.nb, su);
    M_rerhas(tv, sizes.nb, sv);

    // The grids and the mesh points, one per distinct node.
    long **G = S_geti2d(nu, nv, workStack);
    short **K = G ? S_getf2d(nu, nv, workStack) : nullptr;
    double *mu_ = K ? S_getr1d(last, meshStack) : nullptr;
    double *mv_ = mu_ ? S_getr1d(last, meshStack) : nullptr;
    short *mfu = mv_ ? S_getf1d(last, workStack) : nullptr;
    short *mfv = mfu ? S_getf1d(last, workStack) : nullptr;
    if (!mfv) return 1;
    for (long i = 0; i <= nu; ++i)
        for (long j = 0; j <= nv; ++j) {
            G[i][j] = -1;
            K[i][j] = -2;
        }
    long N = -1;
    for (long j = 0; j <= last; ++j) {
        long iu = -1, iv = -1;
        M_rinsch(su, nu, pts.u[j], &iu);
        M_rinsch(sv, nv, pts.v[j], &iv);
        if (iu < 0 || iv < 0) return fail(KW_ERR_NUMERIC, kName);
        long &node = G[iu][iv];
        if (node < 0) {
            node = ++N;
            mu_[N] = pts.u[j];
            mv_[N] = pts.v[j];
            mfu[N] = pts.fu[j];
            mfv[N] = pts.fv[j];
        } else {
            mfu[node] = static_cast<short>(mfu[node] | pts.fu[j]);
            mfv[node] = static_cast<short>(mfv[node] | pts.fv[j]);
        }
        if (pts.cls[j] != -2) K[iu][iv] = pts.cls[j];
    }
    if (U_ralr1d(&mu_, last, N, meshStack) || U_ralr1d(&mv_, last, N, meshStack) ||
        U_ralf1d(&mfu, last, N, workStack) || U_ralf1d(&mfv, last, N, workStack))
        return 1;

    if (N == 3) {
        K[0][0] = 2;
        clean_loops(U, V, loopLast, pointLast, R, LU, LV, t);
    }
    *outU = mu_;
    *outV = mv_;
    *outFu = mfu;
    *outFv = mfv;
    *outN = N;
    *outG = G;
    *outK = K;
    *outNu = nu;
    *outNv = nv;
    return 0;
}

}  // extern "C"
