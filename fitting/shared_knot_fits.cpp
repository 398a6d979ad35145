// Fits that settle their own parameters, knots and end conditions, and the
// shared knot vector that keeps a family of such fits knot-compatible: the
// automatic interpolation, the least-squares fit with a given control count
// and held end tangents, and its front ends.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "queries/curve_support.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::map_onto;

// The degree of a shared vector: the index of the last knot of its leading
// run (error 14 when every knot is equal), checked for that degree (4).
short shared_degree(KnotVector *S, const char *name, long *q) {
    long i = 0;
    while (i < S->m && S->U[i] == S->U[i + 1]) ++i;
    if (i >= S->m) return fail(KW_ERR_ARGUMENT, name);
    if (E_kntdef(S, static_cast<short>(i), name)) return 1;
    *q = i;
    return 0;
}

// The checks and parameters both shared-vector fits begin with: the
// shared vector's degree q, the degree and blend, given parameters against
// the shared range, or chord-length ones (on the own stack) mapped onto it.
short shared_fit_start(const char *name, KnotVector *S, short p, double w, Point *Q, long last,
                       double *u, AllocationStack *own, long *q, double **par) {
    if (S && shared_degree(S, name, q)) return 1;
    if (p < 2 || !(w >= 0.0 && w <= 1.0)) return fail(KW_ERR_ARGUMENT, name);
    if (u && S && (u[0] != S->U[0] || u[last] != S->U[S->m]))
        return fail(KW_ERR_ARGUMENT, name);
    *par = u;
    if (u) return 0;
    *par = S_getr1d(last, own);
    if (!*par) return 1;
    if (N_fitcpa(Q, last, 1, 2, *par)) return 1;
    if (S) map_onto(*par, last, S->U[0], S->U[S->m]);
    return 0;
}

// The snapping pass: the inner knots i = p+1..c of K take the nearest
// shared knot strictly inside their window between the degree-p knot Kp[i]
// and the degree-(p-1) neighbours Kq[i-1], Kq[i] (blend w), or keep Kp[i],
// which then goes to the list of new knots. One forward scan over the
// shared knots, which never passes the last one.
void snap(const double *Kp, const double *Kq, long p, long c, double w, const KnotVector *S,
          long q, double *K, double *fresh, long *count) {
    const double *U = S->U;
    const long ms = S->m;
    for (long i = 0; i <= p; ++i) {
        K[i] = Kp[0];
        K[c + 1 + i] = Kp[c + p + 1];
    }
    long s = q + 1;
    bool spent = false;  // the last shared knot has been a candidate
    *count = 0;
    for (long i = p + 1; i <= c; ++i) {
        const double lo = (1.0 - w) * Kp[i] + w * Kq[i - 1];
        const double hi = (1.0 - w) * Kp[i] + w * Kq[i];
        while (s < ms && U[s] <= lo) ++s;
        double best = hi - lo;
        long chosen = -1;
        while (!spent && lo < U[s] && U[s] < hi) {
            const double d = std::fabs(Kp[i] - U[s]);
            if (d < best) {
                best = d;
                chosen = s;
            }
            if (s == ms) {
                spent = true;
                break;
            }
            ++s;
        }
        if (chosen >= 0) {
            K[i] = U[chosen];
        } else {
            K[i] = Kp[i];
            fresh[(*count)++] = Kp[i];
        }
    }
}

// After a successful fit: the first member's knots become the shared
// vector; later members merge their new knots in (a new knot equal to a
// shared one goes before it, both stay). No new knot: the same record.
short update_shared(KnotVector **shared, const double *K, long mK, const double *fresh,
                    long count, AllocationStack *ss) {
    KnotVector *old = *shared;
    if (!old) {
        KnotVector *S = S_getknt(mK, ss);
        if (!S) return 1;
        for (long i = 0; i <= mK; ++i) S->U[i] = K[i];
        *shared = S;
        return 0;
    }
    if (count == 0) return 0;
    KnotVector *S = S_getknt(old->m + count, ss);
    if (!S) return 1;
    long a = 0, b = 0, o = 0;
    while (a <= old->m || b < count) {
        if (b < count && (a > old->m || fresh[b] <= old->U[a]))
            S->U[o++] = fresh[b++];
        else
            S->U[o++] = old->U[a++];
    }
    U_kilknt(old, ss);
    *shared = S;
    return 0;
}

// A knot vector record with room for highest index m on the stack.
KnotVector *own_knots(long m, AllocationStack *stack) { return S_getknt(m, stack); }

// The end-case knot rule of the automatic interpolation, degree d.
short end_case_knots(double *u, long n, short d, bool start, bool end, KnotVector *K) {
    if (start && end) {
        N_fitknd(u, n, d, K);
        return 0;
    }
    if (start || end) return N_fitknt(u, n, d, start ? KW_END_START : KW_END_END, K);
    N_fitkni(u, n, d, K);
    return 0;
}

// Scales a given tangent in place to length L: normalised, then times L.
short scale_tangent(Point *T, double L) {
    if (!T) return 0;
    if (G_vecnip(T)) return 1;
    G_vecsca(*T, L, T);
    return 0;
}

// The derivative constraints of the held-tangent fits: copies of the given
// tangents (start first) at data indices 0 and r, each held exactly; the
// highest index s. bound is the size limit n may not exceed with k tangents
// (r - base - k), checked here (error 14 under name).
template <class Item>
short tangent_constraints(const Item *T0, const Item *T1, long r, long n, long base,
                          const char *name, Item *D, double *wd, long *I, long *s) {
    const long k = (T0 ? 1 : 0) + (T1 ? 1 : 0);
    if (k > 0 && n > r - base - k) return fail(KW_ERR_ARGUMENT, name);
    *s = -1;
    if (T0) {
        ++*s;
        D[*s] = *T0;
        I[*s] = 0;
        wd[*s] = -1.0;
    }
    if (T1) {
        ++*s;
        D[*s] = *T1;
        I[*s] = r;
        wd[*s] = -1.0;
    }
    return 0;
}

double *end_weights(long r, AllocationStack *stack) {
    double *W = S_getr1d(r, stack);
    if (!W) return nullptr;
    for (long i = 0; i <= r; ++i) W[i] = 1.0;
    W[0] = W[r] = -1.0;
    return W;
}

// Rescaling of N_fittau: each given tangent times L / |T| (error 14 when
// the quotient is refused).
template <class Item>
short rescale_items(Item *T0, Item *T1, double L, const char *name) {
    Item *T[2] = {T0, T1};
    for (Item *t : T) {
        if (!t) continue;
        double m = 0.0;
        if constexpr (std::is_same_v<Item, Point>)
            A_magpoi(*t, &m);
        else
            A_magcpt(*t, &m);
        if (M_chkfop(L, m, 4)) return fail(KW_ERR_ARGUMENT, name);
        if constexpr (std::is_same_v<Item, Point>)
            A_scapoi(L / m, *t, t);
        else
            A_scacpt(L / m, *t, t);
    }
    return 0;
}

template <class Item>
short tau(Item *Q, long r, long n, short p, Item *T0, Item *T1, short kind, short scale,
          double *u, KnotVector *knots, Curve *curve, AllocationStack *stack, const char *name) {
    LocalStack own;
    double *W = end_weights(r, own);
    if (!W) return 1;
    if (scale == 1 && (T0 || T1)) {
        double L = 0.0;
        if constexpr (std::is_same_v<Item, Point>)
            G_dispol(Q, r, &L);
        else
            G_discpw(Q, r, &L);
        L *= u[r] - u[0];
        if (rescale_items(T0, T1, L, name)) return 1;
    }
    Item D[2];
    double wd[2];
    long I[2];
    long s = -1;
    if (tangent_constraints<Item>(T0, T1, r, n, 3, name, D, wd, I, &s)) return 1;
    return N_fitcwu(Q, W, r, D, wd, I, s, kind, u, knots, n, p, curve, stack);
}


// ---- approximation within a tolerance on a shared vector ---------------

constexpr double kInversionCosine = 1e-5;

// Knot classes of a curve against the shared knots S[0..ms] of degree p: 0
// at the end runs, 2 for an interior knot matched by a shared copy (each
// shared copy matches one curve knot), 1 for the others.
void classify(const Curve *C, const double *S, long ms, long *cls) {
    const long p = C->p;
    const long c = C->pol->n;
    const double *K = C->knt->U;
    for (long i = 0; i <= C->knt->m; ++i) cls[i] = 0;
    long s = p + 1;
    for (long j = p + 1; j <= c; ++j) {
        while (S && s <= ms && S[s] < K[j]) ++s;
        if (S && s <= ms && S[s] == K[j]) {
            cls[j] = 2;
            ++s;
        } else {
            cls[j] = 1;
        }
    }
}

// A fresh working copy of the caller's shared vector on the own stack (or
// null without one).
short fresh_copy(const KnotVector *shared, KnotVector **W, AllocationStack *own) {
    *W = nullptr;
    if (!shared) return 0;
    KnotVector *K = S_getknt(shared->m, own);
    if (!K) return 1;
    for (long i = 0; i <= shared->m; ++i) K->U[i] = shared->U[i];
    *W = K;
    return 0;
}

// The merge of the shared knots and the curve's by the larger multiplicity
// of each value, always a new record.
short merge_by_multiplicity(KnotVector **shared, const KnotVector *K, AllocationStack *ss) {
    KnotVector *old = *shared;
    if (!old) {
        KnotVector *S = S_getknt(K->m, ss);
        if (!S) return 1;
        for (long i = 0; i <= K->m; ++i) S->U[i] = K->U[i];
        *shared = S;
        return 0;
    }
    KnotVector *S = S_getknt(old->m + K->m, ss);
    if (!S) return 1;
    long a = 0, b = 0, o = 0;
    while (a <= old->m || b <= K->m) {
        if (b > K->m || (a <= old->m && old->U[a] < K->U[b])) {
            S->U[o++] = old->U[a++];
        } else if (a > old->m || K->U[b] < old->U[a]) {
            S->U[o++] = K->U[b++];
        } else {
            S->U[o++] = K->U[b++];
            ++a;
        }
    }
    S->m = o - 1;
    U_kilknt(old, ss);
    *shared = S;
    return 0;
}

}  // namespace

extern "C" {

short N_fitcik(Point *points, long n, double *u, Point *Ts, Point *Te, short flag,
               KnotVector **shared, double w, short p, Curve *curve, AllocationStack *curve_stack,
               AllocationStack *shared_stack) {
    static const char *const name = "N_FITCIK";
    LocalStack own;
    KnotVector *S = *shared;
    long q = 0;
    double *par = nullptr;
    if (shared_fit_start(name, S, p, w, points, n, u, own, &q, &par)) return 1;
    const bool start = Ts != nullptr;
    const bool end = Te != nullptr;
    const long c = n + (start ? 1 : 0) + (end ? 1 : 0);
    KnotVector *K = own_knots(c + p + 1, own);
    if (!K) return 1;
    if (!S && end_case_knots(par, n, p, start, end, K)) return 1;
    if ((start || end) && flag == 1) {
        double L = 0.0;
        G_dispol(points, n, &L);
        L *= par[n] - par[0];
        if (scale_tangent(Ts, L) || scale_tangent(Te, L)) return 1;
    }
    double *fresh = nullptr;
    long count = 0;
    if (S) {
        KnotVector *Kp = own_knots(c + p + 1, own);
        KnotVector *Kq = Kp ? own_knots(c + p, own) : nullptr;
        fresh = Kq ? S_getr1d(c + p + 1, own) : nullptr;
        if (!fresh) return 1;
        if (end_case_knots(par, n, p, start, end, Kp)) return 1;
        if (end_case_knots(par, n, static_cast<short>(p - 1), start, end, Kq)) return 1;
        snap(Kp->U, Kq->U, p, c, w, S, q, K->U, fresh, &count);
    }
    short st;
    if (start && end)
        st = N_fitcdu(points, n, 1, par, K, p, Ts, Te, curve, curve_stack);
    else if (start || end)
        st = N_fitctu(points, n, 1, par, K, p, start ? Ts : Te,
                      start ? KW_END_START : KW_END_END, curve, curve_stack);
    else
        st = N_fitciu(points, n, 1, par, K, p, curve, curve_stack);
    if (st) return 1;
    return update_shared(shared, K->U, c + p + 1, fresh, count, shared_stack);
}

short N_fittau(void *data, long r, long n, short p, void *T0, void *T1, short kind, short scale,
               double *u, KnotVector *knots, Curve *curve, AllocationStack *stack) {
    static const char *const name = "N_FITTAU";
    if (n > r - 3) return fail(KW_ERR_ARGUMENT, name);
    if (kind == 1)
        return tau(static_cast<Point *>(data), r, n, p, static_cast<Point *>(T0),
                   static_cast<Point *>(T1), kind, scale, u, knots, curve, stack, name);
    if (kind == 2)
        return tau(static_cast<ControlPoint *>(data), r, n, p, static_cast<ControlPoint *>(T0),
                   static_cast<ControlPoint *>(T1), kind, scale, u, knots, curve, stack, name);
    return fail(KW_ERR_OPTION, name);
}

short N_fitcat(Point *Q, long r, long n, short p, Point *T0, Point *T1, short scale, short method,
               Curve *curve, AllocationStack *stack) {
    static const char *const name = "N_FITCAT";
    if (n > r - 2) return fail(KW_ERR_ARGUMENT, name);
    LocalStack own;
    double *u = S_getr1d(r, own);
    double *W = u ? end_weights(r, own) : nullptr;
    KnotVector *K = W ? own_knots(n + p + 1, own) : nullptr;
    if (!K) return 1;
    if (N_fitcpa(Q, r, 1, method, u)) return 1;
    if (N_fitkna(u, r, n, p, K)) return 1;
    if (scale == 1 && (T0 || T1)) {
        double L = 0.0;
        G_dispol(Q, r, &L);
        L *= u[r] - u[0];
        if (scale_tangent(T0, L) || scale_tangent(T1, L)) return 1;
    }
    Point D[2];
    double wd[2];
    long I[2];
    long s = -1;
    if (tangent_constraints<Point>(T0, T1, r, n, 2, name, D, wd, I, &s)) return 1;
    return N_fitcwu(Q, W, r, D, wd, I, s, 1, u, K, n, p, curve, stack);
}

short N_fitcak(Point *Q, long r, double *u, Point *T0, Point *T1, short scale,
               KnotVector **shared, double w, long n, short p, Curve *curve,
               AllocationStack *curve_stack, AllocationStack *shared_stack) {
    static const char *const name = "N_FITCAK";
    LocalStack own;
    KnotVector *S = *shared;
    long q = 0;
    double *par = nullptr;
    if (shared_fit_start(name, S, p, w, Q, r, u, own, &q, &par)) return 1;
    KnotVector *K = own_knots(n + p + 1, own);
    if (!K) return 1;
    double *fresh = nullptr;
    long count = 0;
    if (!S) {
        if (N_fitkna(par, r, n, p, K)) return 1;
    } else {
        KnotVector *Kp = own_knots(n + p + 1, own);
        KnotVector *Kq = Kp ? own_knots(n + p, own) : nullptr;
        fresh = Kq ? S_getr1d(n + p + 1, own) : nullptr;
        if (!fresh) return 1;
        if (N_fitkna(par, r, n, p, Kp)) return 1;
        if (N_fitkna(par, r, n, static_cast<short>(p - 1), Kq)) return 1;
        snap(Kp->U, Kq->U, p, n, w, S, q, K->U, fresh, &count);
    }
    if (N_fittau(Q, r, n, p, T0, T1, 1, scale, par, K, curve, curve_stack)) return 1;
    return update_shared(shared, K->U, n + p + 1, fresh, count, shared_stack);
}

short N_fitcek(Point *points, long n, short p, Point *Ts, Point *Te, short flag, double tol,
               KnotVector **shared, short refit, Curve *curve, AllocationStack *curve_stack,
               AllocationStack *shared_stack) {
    static const char *const name = "N_FITCEK";
    if (p < 2 || n < p) return fail(KW_ERR_ARGUMENT, name);
    if (U_curchk(curve, n + 2, p, n + p + 3, name, curve_stack)) return 1;
    KnotVector *entry = *shared;
    if (entry && E_kntdef(entry, p, name)) return 1;
    LocalStack own;
    KnotVector *W = nullptr;
    if (fresh_copy(entry, &W, own)) return 1;
    const double *S = entry ? W->U : nullptr;  // the entry knots: W's first copy, never changed
    const long ms = entry ? entry->m : -1;
    knotwork::detail::SettingGuard<long> limit(ITLIM);
    ITLIM = 10;
    double *u = S_getr1d(n, own);
    double *e = u ? S_getr1d(n, own) : nullptr;
    long *cls = e ? S_geti1d(n + p + 3, own) : nullptr;
    if (!cls) return 1;
    if (N_fitcpa(points, n, 1, 2, u)) return 1;
    if (entry) map_onto(u, n, entry->U[0], entry->U[ms]);
    for (long j = 0; j <= n; ++j) e[j] = 0.0;
    const long tangents = (Ts ? 1 : 0) + (Te ? 1 : 0);
    const short t = static_cast<short>((Ts ? 1 : 0) + (Te ? 2 : 0));
    const long ci = n + tangents;
    const long L = n - 3 - tangents;
    const long k = tangents > 0 ? 1 : 0;
    // The interpolation snaps to a working copy, so the entry knots stay.
    KnotVector *work = nullptr;
    if (fresh_copy(entry, &work, own)) return 1;
    if (N_fitcik(points, n, u, Ts, Te, flag, &work, 1.0, p, curve, curve_stack, own)) return 1;
    classify(curve, S, ms, cls);
    long before = curve->pol->n;
    if (N_fitcrp(curve, cls, u, e, n, tol, t, k)) return 1;
    bool removed = curve->pol->n < before;
    const long cr = curve->pol->n;
    if (refit != 0 && cr != ci) {
        const long step = std::max<long>(1, cr / 2);
        long c = cr;
        for (;;) {
            U_defcur(curve, n + 2, p, n + p + 3);
            if (fresh_copy(entry, &work, own)) return 1;
            const short st =
                c < L ? N_fitcak(points, n, u, Ts, Te, flag, &work, 1.0, c, p, curve, curve_stack,
                                 own)
                      : N_fitcik(points, n, u, Ts, Te, flag, &work, 1.0, p, curve, curve_stack,
                                 own);
            if (st) return 1;
            bool pass = true;
            for (long j = 1; j < n; ++j) {
                double uj = u[j];
                Point P;
                if (N_gprpin(curve, u[j], 0.01 * tol, kInversionCosine, &uj, &P, points[j])) {
                    if (E_errtyp() != KW_ERR_ITERATION) return 1;
                    E_clrerr();
                }
                G_dispop(points[j], P, &e[j]);
                if (e[j] > tol) {
                    pass = false;
                    break;
                }
            }
            if (pass || c >= L) break;
            c = std::min(std::min(c + step, (c + n + 1) / 2), L);
            for (long j = 1; j < n; ++j) e[j] = 0.0;
        }
        classify(curve, S, ms, cls);
        before = curve->pol->n;
        if (N_fitcrp(curve, cls, u, e, n, tol, t, k)) return 1;
        removed = curve->pol->n < before;
    }
    // Compaction first: it changes no knot, and a failure of it then leaves
    // the shared vector as it was.
    if (removed && U_curcmp(curve, curve_stack)) return 1;
    return merge_by_multiplicity(shared, curve->knt, shared_stack);
}

}  // extern "C"
