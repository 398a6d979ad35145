// Knot removal driven by accumulated error bounds at data parameters: the
// curve of a fit loses interior knots, cheapest bound first, for as long as
// every inner datum's bound stays within the tolerance. One procedure serves
// the three entry points; end protection and knot classes are its options.
//
// The candidates wait in a heap keyed by their bounds, and the knots,
// control points and data ranges are linked rather than shifted, so a call
// costs O(n log n) in the knot count instead of a scan and a shift of every
// array per removal. Each step copies the few knots and points around its
// candidate into a window, works there with the plain index arithmetic of
// one removal, and writes the window back. A knot keeps its identity (its
// index in the input) for the whole call; the order of identities is the
// order of the knots, so the lower identity is the lower index on a tie.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/internal.h"
#include "fitting/fit_support.h"
#include "tools/knot_kernels.h"
#include "tools/removal_steps.h"

namespace {

using knotwork::detail::fail;
using knotwork::detail::LocalStack;
using knotwork::detail::removal_bound;
using knotwork::detail::removal_compact;
using knotwork::detail::removal_delete_knot;
using knotwork::detail::removal_indices;
using knotwork::detail::removal_left;
using knotwork::detail::removal_recurrences;
using knotwork::detail::removal_right;
using knotwork::detail::removal_write_back;
using knotwork::detail::Row;
using knotwork::detail::support_data_ranges;

// The bound of a knot that may not go: rejected, protected or class 0.
constexpr double NOREM = knotwork::detail::kNotRemovable;

struct Options {
    short type;   // EndSelector of the protected ends; other values none
    long k;       // protected positions at each protected end
    long *cls;    // knot classes, or null for no classes
};

bool protected_knot(const Options &o, long r, long p, long n) {
    const bool start = (o.type == 1 || o.type == 3) && r <= p + o.k;
    const bool end = (o.type == 2 || o.type == 3) && r >= n - o.k + 1;
    return start || end;
}

// The bound of the run ending at index i (S[i] copies), or NOREM for an
// index that ends no removable run. The first bound of a call comes from
// N_toocrb, which also checks the curve; the later ones take its index
// checks and its arithmetic with the caller's scratch T (2p + 1 points).
short run_bound(Curve *C, long i, const long *S, ControlPoint *T, bool *checked, double *B) {
    const long p = C->p;
    const long s = S[i];
    if (s < 1 || s > p) {
        *B = NOREM;
        return 0;
    }
    if (!*checked) {
        *checked = true;
        return N_toocrb(C, i, s, B);
    }
    const double *U = C->knt->U;
    if (i < p + s || i > C->knt->m - p - 1 || !(U[i] < U[i + 1]))
        return fail(KW_ERR_INDEX, "N_TOOCRB");
    *B = removal_bound(U, Row<const ControlPoint>{C->pol->Pw}, p, i, s, T);
    return 0;
}

// A 4-ary min-heap of knot identities ordered by class (where classes are
// given), then bound, then identity, with the heap place of each identity.
// The bounds sit beside the identities in heap order, so a sift reads the
// four children's keys from one block rather than from scattered knots.
class BoundHeap {
public:
    BoundHeap(double *key, long *id, long *place, const long *cls)
        : key_(key), id_(id), place_(place), cls_(cls) {}

    long top() const { return count_ > 0 ? id_[0] : -1; }

    // Takes id in with its bound b, moves it after a change of b, or takes
    // it out.
    void set(long id, bool member, double b) {
        const long at = place_[id];
        if (!member) {
            if (at >= 0) take_out(at);
            return;
        }
        if (at < 0) {
            put(count_, b, id);
            up(count_++);
            return;
        }
        key_[at] = b;
        down(up(at));
    }

    // Puts the first count entries in heap order at once.
    void build(long count) {
        count_ = count;
        for (long x = 0; x < count_; ++x) place_[id_[x]] = x;
        for (long x = count_ > 1 ? (count_ - 2) / 4 : -1; x >= 0; --x) down(x);
    }

private:
    bool before(double ka, long a, double kb, long b) const {
        if (cls_ && cls_[a] != cls_[b]) return cls_[a] < cls_[b];
        if (ka != kb) return ka < kb;
        return a < b;
    }
    void put(long x, double k, long id) {
        key_[x] = k;
        id_[x] = id;
        place_[id] = x;
    }
    long up(long x) {
        const double k = key_[x];
        const long id = id_[x];
        while (x > 0) {
            const long parent = (x - 1) / 4;
            if (!before(k, id, key_[parent], id_[parent])) break;
            put(x, key_[parent], id_[parent]);
            x = parent;
        }
        put(x, k, id);
        return x;
    }
    void down(long x) {
        const double k = key_[x];
        const long id = id_[x];
        for (;;) {
            const long first = 4 * x + 1;
            if (first >= count_) break;
            const long last = std::min(first + 4, count_);
            long best = first;
            for (long c = first + 1; c < last; ++c)
                if (before(key_[c], id_[c], key_[best], id_[best])) best = c;
            if (!before(key_[best], id_[best], k, id)) break;
            put(x, key_[best], id_[best]);
            x = best;
        }
        put(x, k, id);
    }
    void take_out(long at) {
        place_[id_[at]] = -1;
        --count_;
        if (at == count_) return;
        put(at, key_[count_], id_[count_]);
        down(up(at));
    }

    double *key_;
    long *id_;
    long *place_;
    const long *cls_;
    long count_ = 0;
};

// The changed basis functions of one removal of the window's candidate:
// N_i0 alone for p + s even, the blend of N_i0 and N_i0+1 with the weights
// of alpha, beta and A for p + s odd; the data ja..jb in their supports.
struct Trial {
    long s = 0;
    bool odd = false;
    long i0 = 0;
    double A = 0.0, alpha = 0.0, beta = 0.0;
    long ja = 0, jb = -1;
};

// The state of one call. Knots, control points and the data ranges of the
// basis functions are addressed by identity: knot id keeps U[id], B[id],
// S[id] and cls[id]; pt[id] and bas[id] name the control point and the
// data range at the knot's current index (for indices up to n).
struct Removal {
    Curve *C;
    const double *u;
    double *e;
    long N;
    double tol;
    Options o;
    long p;
    long n, m;    // current highest indices
    long n0, m0;  // at the call
    double *U;
    ControlPoint *P;
    double *B;
    long *S;
    long *next, *prev;
    long *pt, *bas;
    long *first, *last;
    long *guard;  // 1 for a protected knot
    double *t;
    ControlPoint *T;
    BoundHeap *heap;
    long c = 1;  // the class being removed

    // The window: knots wid[0..len-1] in order with their values and
    // bounds; points and data ranges for the knot indices 0..np-1.
    long W = 0;
    long len = 0, np = 0, r = 0;
    bool start = false, end = false;
    long *wid = nullptr, *wS = nullptr, *wpid = nullptr, *wbid = nullptr;
    long *wfirst = nullptr, *wlast = nullptr;
    double *wU = nullptr, *wB = nullptr;
    ControlPoint *wP = nullptr;
    double *kv = nullptr;  // the window's knots with the end knots of the curve
    long kvoff = 0;
    KnotVector K{0, nullptr};

    bool member(long id) const {
        if (o.cls) return B[id] < NOREM && o.cls[id] >= c;
        return !std::isnan(B[id]);
    }
    // The heap after a change of the bound of id.
    void place(long id) { heap->set(id, member(id), B[id]); }

    void gather(long id);
    Trial shape() const;
    short trial(const Trial &x, double b, bool *pass);
    short remove(const Trial &x);
    void write_back();
    void finish();
    short run();
};

// The window around knot id: W knots each side, up to the end knots where
// it comes within reach of them, so that the index arithmetic of a removal
// and its fresh bounds stays inside. start: window index = knot index;
// end: the window ends with U[m].
void Removal::gather(long id) {
    long a = id, back = 0;
    while (back < W && a > 0) {
        a = prev[a];
        ++back;
    }
    if (a <= p) {
        back += a;
        a = 0;
    }
    start = a == 0;
    long b = id, fwd = 0;
    while (fwd < W && b < m0) {
        b = next[b];
        ++fwd;
    }
    if (b >= m0 - p) {
        fwd += m0 - b;
        b = m0;
    }
    end = b == m0;
    r = back;
    len = back + fwd + 1;
    np = end ? len - p - 1 : len;
    long x = a;
    for (long q = 0; q < len; ++q, x = next[x]) {
        wid[q] = x;
        wU[q] = U[x];
        wB[q] = B[x];
        wS[q] = S[x];
        if (q < np) {
            wpid[q] = pt[x];
            wP[q] = P[pt[x]];
            wbid[q] = bas[x];
            wfirst[q] = first[bas[x]];
            wlast[q] = last[bas[x]];
        }
    }
    // The knots of the basis values: the curve's first and last p + 1
    // knots wherever the window does not reach them, since the basis
    // routine reads the domain ends.
    long k = 0;
    if (!start)
        for (long i = 0; i <= p; ++i) kv[k++] = U[i];
    kvoff = k;
    for (long q = 0; q < len; ++q) kv[k++] = wU[q];
    if (!end)
        for (long i = m0 - p; i <= m0; ++i) kv[k++] = U[i];
    K = KnotVector{k - 1, kv};
}

// The basis functions and data a removal of the window's candidate changes.
Trial Removal::shape() const {
    Trial x;
    x.s = wS[r];
    x.odd = (p + x.s) % 2 == 1;
    x.i0 = x.odd ? r - (p + x.s + 1) / 2 : r - (p + x.s) / 2;
    const long i0 = x.i0;
    x.ja = wfirst[i0];
    x.jb = wlast[i0];
    if (x.odd) {
        x.alpha = (wU[r] - wU[i0]) / (wU[i0 + p + 1] - wU[i0]);
        x.beta = (wU[r] - wU[i0 + 1]) / (wU[i0 + p + 2] - wU[i0 + 1]);
        x.A = x.alpha / (x.alpha + x.beta);
        x.jb = wlast[i0 + 1];
    }
    return x;
}

// The trial of the window's candidate with bound b: the data its removal
// moves, each with its bound raised, stay within tol (into t).
short Removal::trial(const Trial &x, double b, bool *pass) {
    const short deg = static_cast<short>(p);
    *pass = true;
    for (long j = x.ja; j <= x.jb; ++j) {
        double N0 = 0.0;
        if (N_kntbas(&K, x.i0 + kvoff, deg, u[j], KW_SIDE_RIGHT, &N0)) return 1;
        double w = N0;
        if (x.odd) {
            double N1 = 0.0;
            if (N_kntbas(&K, x.i0 + 1 + kvoff, deg, u[j], KW_SIDE_RIGHT, &N1)) return 1;
            w = std::fabs(x.A * x.alpha * N0 - (1.0 - x.A) * (1.0 - x.beta) * N1);
        }
        t[j] = e[j] + w * b;
        if (t[j] > tol) {
            *pass = false;
            return 0;
        }
    }
    return 0;
}

// Removes one copy of the window's candidate (its trial passed): the new
// control points, the knot and one point out of the window, fresh bounds
// near the removal (a rejected knot stays rejected) and the data ranges of
// the basis functions. The window is written back on every path.
short Removal::remove(const Trial &x) {
    const long s = x.s;
    const Row<ControlPoint> Pw{wP};
    const double ur = wU[r];
    knotwork::detail::RemovalPass rp = removal_indices(r, s, p, 0);
    removal_recurrences(rp, Pw, 0, T, [&](int side, long idx) {
        return side == 0 ? removal_left(wU, ur, p, idx) : removal_right(wU, ur, p, idx, 0);
    });
    if (x.odd) T[rp.jj + 1] = knotwork::detail::mix(x.A, T[rp.jj + 1], 1.0 - x.A, T[rp.ii - 1]);
    removal_write_back(rp, Pw, 0, T);
    if (s > 1) wS[r - 1] = s - 1;
    // The knot leaves the list and the window, one point the window.
    const long gone = wid[r];
    next[prev[gone]] = next[gone];
    prev[next[gone]] = prev[gone];
    heap->set(gone, false, 0.0);
    for (long q = r + 1; q < len; ++q) {
        wid[q - 1] = wid[q];
        wB[q - 1] = wB[q];
        wS[q - 1] = wS[q];
    }
    removal_delete_knot(wU, r, len - 1, 0);
    removal_compact(Pw, np - 1, r, s, p, 1);
    removal_compact(Row<long>{wpid}, np - 1, r, s, p, 1);
    --len;
    --np;
    --n;
    --m;
    if (n == p) {
        write_back();
        return 0;
    }
    const long nw = end ? len - p - 2 : len;  // the window index of n, if inside
    const long lo = start ? std::max<long>(p + 1, r - p) : r - p;
    const long hi = end ? std::min<long>(nw, r + p - s) : r + p - s;
    for (long i = lo; i <= hi; ++i) {
        if (wU[i] == wU[i + 1] || wB[i] == NOREM) continue;
        if (wS[i] < 1 || wS[i] > p) {
            wB[i] = NOREM;
            continue;
        }
        // The checks of the removal bound that a changed knot vector can
        // fail: the run must end below a greater knot.
        if (!(wU[i] < wU[i + 1])) {
            write_back();
            return fail(KW_ERR_INDEX, "N_TOOCRB");
        }
        wB[i] = removal_bound(wU, Row<const ControlPoint>{wP}, p, i, wS[i], T);
    }
    for (long i = start ? std::max<long>(0, r - p - 1) : r - p - 1; i <= r - s; ++i)
        while (wlast[i] + 1 <= N && u[wlast[i] + 1] < wU[i + p + 1]) ++wlast[i];
    for (long q = r - s + 1; q < np; ++q) {
        wfirst[q] = wfirst[q + 1];
        wlast[q] = wlast[q + 1];
        wbid[q] = wbid[q + 1];
    }
    write_back();
    // One key at a time, so that each move sees a valid heap.
    for (long i = lo; i <= hi; ++i) {
        B[wid[i]] = wB[i];
        place(wid[i]);
    }
    return 0;
}

// The window's knots, points and data ranges back into the identities (the
// fresh bounds go in with their heap moves).
void Removal::write_back() {
    for (long q = 0; q < len; ++q) {
        const long id = wid[q];
        S[id] = wS[q];
        if (q < np) {
            pt[id] = wpid[q];
            P[wpid[q]] = wP[q];
            bas[id] = wbid[q];
            first[wbid[q]] = wfirst[q];
            last[wbid[q]] = wlast[q];
        }
    }
}

// The arrays of the curve (and the classes) in the order of the remaining
// knots; the slots beyond the new sizes hold the last knot, point and class.
void Removal::finish() {
    const double Ulast = U[m0];
    const ControlPoint Plast = P[n0];
    long k = 0;
    for (long id = 0; k <= n; id = next[id], ++k) P[k] = P[pt[id]];
    for (; k <= n0; ++k) P[k] = Plast;
    k = 0;
    for (long id = 0; k <= m; id = next[id], ++k) U[k] = U[id];
    for (; k <= m0; ++k) U[k] = Ulast;
    if (o.cls) {
        const long clast = o.cls[m0];
        k = 0;
        for (long id = 0; k <= m; id = next[id], ++k) o.cls[k] = o.cls[id];
        for (; k <= m0; ++k) o.cls[k] = clast;
    }
    U_defcur(C, n, static_cast<short>(p), m);
}

short Removal::run() {
    for (;;) {
        if (n <= p) return 0;
        long id = -1;
        double b = NOREM;
        if (o.cls) {
            id = heap->top();
            if (id < 0) return 0;
            // No knot of the classes below is left to try.
            c = std::max(c, o.cls[id]);
            b = B[id];
        } else {
            // A bound that is not a number is chosen only at the first
            // interior index, as a scan from there would.
            const long head = next[p];
            id = std::isnan(B[head]) ? head : heap->top();
            if (id < 0) return 0;
            b = B[id];
            if (b == DBL_MAX || b == NOREM) return 0;
        }
        if (guard[id]) {
            B[id] = NOREM;
            place(id);
            continue;
        }
        gather(id);
        const Trial x = shape();
        bool pass = false;
        if (trial(x, b, &pass)) return 1;
        if (!pass) {
            B[id] = NOREM;
            place(id);
            continue;
        }
        for (long j = x.ja; j <= x.jb; ++j) e[j] = t[j];
        if (remove(x)) return 1;
        if (n == p) return 0;
    }
}

short reduce(Curve *C, const double *u, double *e, long N, double tol, const Options &o) {
    const short p = C->p;
    const long n = C->pol->n;
    const long m = C->knt->m;
    double *U = C->knt->U;
    const long W = 2 * static_cast<long>(p) + 3;
    const long wl = 2 * W + 2 * static_cast<long>(p) + 4;
    LocalStack own;
    double *B = S_getr1d(m, own);
    long *S = B ? S_geti1d(m, own) : nullptr;
    long *first = S ? S_geti1d(n, own) : nullptr;
    long *last = first ? S_geti1d(n, own) : nullptr;
    double *t = last ? S_getr1d(N, own) : nullptr;
    ControlPoint *T = t ? S_getc1d(2 * p, own) : nullptr;
    long *next = T ? S_geti1d(m, own) : nullptr;
    long *prev = next ? S_geti1d(m, own) : nullptr;
    long *pt = prev ? S_geti1d(m, own) : nullptr;
    long *bas = pt ? S_geti1d(m, own) : nullptr;
    long *guard = bas ? S_geti1d(m, own) : nullptr;
    double *key = guard ? S_getr1d(m, own) : nullptr;
    long *heap = key ? S_geti1d(m, own) : nullptr;
    long *place = heap ? S_geti1d(m, own) : nullptr;
    long *wl6 = place ? S_geti1d(6 * wl, own) : nullptr;
    double *wd = wl6 ? S_getr1d(3 * wl + 2 * p + 2, own) : nullptr;
    ControlPoint *wP = wd ? S_getc1d(wl, own) : nullptr;
    if (!wP) return 1;
    for (long i = 0; i <= m; ++i) {
        B[i] = DBL_MAX;
        S[i] = 0;
    }
    // Runs of equal interior knots, judged by the index of their last copy;
    // a run joined to an end knot is never a candidate.
    bool checked = false;
    for (long i = p + 1; i <= n;) {
        long r = i;
        while (r < n && U[r + 1] == U[r]) ++r;
        if (U[i] != U[i - 1] && U[r] != U[r + 1]) {
            S[r] = r - i + 1;
            if (run_bound(C, r, S, T, &checked, &B[r])) return 1;
        } else {
            B[r] = NOREM;
        }
        i = r + 1;
    }
    if (o.cls) {
        for (long i = 0; i <= m; ++i)
            if (o.cls[i] <= 0) B[i] = NOREM;
    }
    // Data index ranges of the basis functions' supports (inner data only).
    support_data_ranges(U, n, p, u, N, first, last);
    if (n <= p) return 0;
    // The protected positions keep their knots for the whole call: a
    // removal between them moves neither the first nor the last k.
    for (long i = 0; i <= m; ++i) {
        next[i] = i + 1;
        prev[i] = i - 1;
        pt[i] = i;
        bas[i] = i;
        guard[i] = i >= p + 1 && i <= n && protected_knot(o, i, p, n);
        place[i] = -1;
    }
    BoundHeap h(key, heap, place, o.cls);
    Removal R{C, u, e, N, tol, o, p, n, m, n, m, U, C->pol->Pw, B, S, next, prev, pt, bas,
              first, last, guard, t, T, &h};
    R.W = W;
    R.wid = wl6;
    R.wS = wl6 + wl;
    R.wpid = wl6 + 2 * wl;
    R.wbid = wl6 + 3 * wl;
    R.wfirst = wl6 + 4 * wl;
    R.wlast = wl6 + 5 * wl;
    R.wU = wd;
    R.wB = wd + wl;
    R.kv = wd + 2 * wl;
    R.wP = wP;
    long count = 0;
    for (long i = p + 1; i <= n; ++i)
        if (R.member(i)) {
            key[count] = B[i];
            heap[count++] = i;
        }
    h.build(count);
    const short status = R.run();
    R.finish();
    return status;
}

}  // namespace

extern "C" {

short N_fitcra(Curve *curve, double *u, double *e, long N, double tol) {
    return reduce(curve, u, e, N, tol, Options{0, 0, nullptr});
}

short N_fitcrd(Curve *curve, double *u, double *e, long N, double tol, short type, long k) {
    return reduce(curve, u, e, N, tol, Options{type, k, nullptr});
}

short N_fitcrp(Curve *curve, long *classes, double *u, double *e, long N, double tol, short type,
               long k) {
    return reduce(curve, u, e, N, tol, Options{type, k, classes});
}

}  // extern "C"
