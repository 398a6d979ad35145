// Removal of every removable interior knot of a curve within a tolerance,
// greedily, the knot with the smallest removal bound first: with the
// refined bookkeeping of the deviation span by span (N_toocra), the simple
// additive one (N_toocrr), protected end zones (N_toocrd), or windows kept
// clear of given parameters (N_toocrc, N_toocac). One engine serves all
// five; its steps are those of tools/removal_steps.h.
//
// The engine keeps the knots and control points where they are and unlinks
// a removed one from a chain, so a removal costs the same whatever the
// length of the curve: the steps run on a short window copied out of the
// chains around the knot, the next knot comes from a tournament tree of
// the bounds, and the survivors are packed once at the end. The order of
// the removals and every value computed are those of removing from packed
// arrays one knot at a time.
#include "tools/removal_steps.h"

namespace {

using namespace knotwork::detail;

struct Switches {
    const char *name;
    bool simple = false;   // additive bound, no basis maxima
    double cto = 1e-5;     // knot range times cto: accuracy of the maxima
    short end_type = 0;    // protected end zones (1 start, 2 end, 3 both)
    long end_count = 0;
    const double *t = nullptr;  // parameters kept clear, flags per value
    const short *flags = nullptr;
    long k = -1;
};

// True when a listed parameter lies strictly inside the window of the
// knot (r, s): the wide one (flags 1, 3) reaches one knot further on each
// side than the narrow one (flag 2), both clipped to the domain.
// U holds global knot g at g + shift.
bool held_by_parameters(const Switches &o, const double *U, long p, long n, long r, long s,
                        long shift) {
    if (o.k < 0) return false;
    const long a1 = std::max(p, r - p - 1) + shift;
    const long b1 = std::min(n + 1, r + p - s + 2) + shift;
    const long a2 = std::max(p, r - p) + shift;
    const long b2 = std::min(n + 1, r + p - s + 1) + shift;
    for (long j = 0; j <= o.k; ++j) {
        const bool wide = o.flags[j] != 2;
        if (U[wide ? a1 : a2] < o.t[j] && o.t[j] < U[wide ? b1 : b2]) return true;
    }
    return false;
}

// A curve the engine may index: sizes that agree (1), a degree the fixed
// arrays serve (3), a valid knot vector (4).
short check_input(Curve *c, const char *name) {
    if (E_curdef(c, name)) return 1;
    if (c->p < 1 || c->p > kMaxDegree) return fail(KW_ERR_DEGREE, name);
    return E_kntdef(c->knt, c->p, name);
}

// A Fenwick tree of the live entries 0..size-1 of a chain: the position of
// a live entry among the live ones, and the entry at a given position, in
// O(log size); every entry starts live.
struct LiveCount {
    long *tree;  // tree[1..size]
    long size;
    long top;    // the highest power of two <= size

    void init(long count) {
        size = count;
        for (long i = 1; i <= size; ++i) tree[i] = 1;
        for (long i = 1; i <= size; ++i) {
            const long parent = i + (i & -i);
            if (parent <= size) tree[parent] += tree[i];
        }
        top = 1;
        while (top * 2 <= size) top *= 2;
    }
    void drop(long entry) {
        for (long i = entry + 1; i <= size; i += i & -i) --tree[i];
    }
    // The number of live entries below entry.
    long position(long entry) const {
        long count = 0;
        for (long i = entry; i > 0; i -= i & -i) count += tree[i];
        return count;
    }
    // The live entry at position k (0-based; k below the live count).
    long entry_at(long k) const {
        long at = 0;
        for (long step = top; step > 0; step /= 2) {
            const long next = at + step;
            if (next <= size && tree[next] <= k) {
                at = next;
                k -= tree[next];
            }
        }
        return at;
    }
};

// The knot with the smallest removal bound: a tournament tree over the knot
// entries whose leaves hold the bounds (a NaN bound, which never wins a
// comparison, as kNoBound); a node keeps its left child's value unless the
// right one is strictly smaller, so the lowest entry wins a tie, as a scan
// from the start with a strict comparison would pick it.
struct BoundTree {
    double *node;  // node[1..2 leaves - 1], leaves at leaves..2 leaves - 1
    long leaves;

    void init(long count) {
        leaves = 1;
        while (leaves < count) leaves *= 2;
        for (long i = 1; i < 2 * leaves; ++i) node[i] = kNoBound;
    }
    static double pick(double left, double right) { return right < left ? right : left; }
    void set_leaf(long entry, double value) {
        node[leaves + entry] = value == value ? value : kNoBound;
    }
    void build() {
        for (long i = leaves - 1; i >= 1; --i) node[i] = pick(node[2 * i], node[2 * i + 1]);
    }
    // A new leaf value climbs while it changes the nodes above it: a node
    // whose value stays leaves its ancestors as they are.
    void set(long entry, double value) {
        set_leaf(entry, value);
        for (unsigned long i = static_cast<unsigned long>(leaves + entry) / 2; i >= 1; i /= 2) {
            const double v = pick(node[2 * i], node[2 * i + 1]);
            if (v == node[i]) break;
            node[i] = v;
        }
    }
    // The entry of the smallest bound; -1 when it is kNoBound or
    // kNotRemovable (nothing left to try).
    long best() const {
        if (node[1] == kNoBound || node[1] == kNotRemovable) return -1;
        long i = 1;
        while (i < leaves) i = node[2 * i + 1] < node[2 * i] ? 2 * i + 1 : 2 * i;
        return i - leaves;
    }
};

// The knots and control points near one knot, copied out of the chains
// into short arrays where the removal steps run with their usual indexing:
// local index = global index - lo + lead. When the window does not start at
// the first knot, the p + 1 start knots are put in front of it, and when it
// does not reach the last knot, the p + 1 end knots behind it, so that the
// basis-function searches see the same end knots (and so the same end
// rules) as on the whole vector.
struct Window {
    double *U;         // knots
    long *knot_id;     // chain entry of each window knot
    ControlPoint *P;   // control points, at the index of their knots
    long *point_id;    // chain entry of each window control point
    double *err;       // span errors of the window
    double *trial;
    long lo = 0, hi = 0, lead = 0;  // global knots lo..hi of the window
    long plo = 0, phi = 0;          // global control points plo..phi held
    long m = 0;                     // highest local knot index
    long local(long global) const { return global - lo + lead; }
};

// The removal chains over the entries of the output record: knot entry e is
// out->knt->U[e] and control point entry e is out->pol->Pw[e], as on entry;
// removed entries are unlinked and the survivors packed once at the end.
struct Chains {
    double *V;           // knots by entry
    ControlPoint *Pw;    // control points by entry
    long *knot_next;     // next live knot entry (-1 at the end)
    long *point_next;
    LiveCount knots, points;
};

// Copies the window around the knot at global index R (knots 0..m, control
// points 0..n, degree p) out of the chains.
void gather(const Chains &c, const RemovalTable &t, long R, long n, long m, long p, Window &w) {
    const long reach = 2 * p + 4;
    w.lo = R - reach <= p + 1 ? 0 : R - reach;
    w.hi = R + reach >= m - p - 1 ? m : R + reach;
    w.lead = w.lo > 0 ? p + 1 : 0;
    long k = 0;
    if (w.lo > 0)
        for (long e = 0; e <= p; ++e) w.U[k++] = c.V[e];
    for (long e = c.knots.entry_at(w.lo), g = w.lo; g <= w.hi; ++g, e = c.knot_next[e]) {
        w.knot_id[k] = e;
        w.err[k] = t.err[e];
        w.trial[k] = 0.0;
        w.U[k++] = c.V[e];
    }
    if (w.hi < m) {
        const long last = c.knots.size - 1;
        for (long e = last - p; e <= last; ++e) w.U[k++] = c.V[e];
    }
    w.m = k - 1;
    w.plo = std::max(0L, R - 2 * p - 3);
    w.phi = std::min(n, R + p + 2);
    for (long e = c.points.entry_at(w.plo), g = w.plo; g <= w.phi; ++g, e = c.point_next[e]) {
        w.point_id[w.local(g)] = e;
        w.P[w.local(g)] = c.Pw[e];
    }
}

// Unlinks a live entry of a chain: before is the live entry ahead of it,
// or -1 when it is the first (head).
void unlink(long *next, LiveCount &live, long *head, long entry, long before) {
    if (before < 0)
        *head = next[entry];
    else
        next[before] = next[entry];
    live.drop(entry);
}

short remove_all(Curve *in, double tol, Curve *out, AllocationStack *stack, const Switches &o) {
    for (long j = 0; j <= o.k; ++j)
        if (o.flags[j] < 1 || o.flags[j] > 3) return fail(KW_ERR_ARGUMENT, o.name);
    if (check_input(in, o.name)) return 1;
    long n = 0, m = 0;
    ControlPoint *P = nullptr;
    short p = 0;
    double *U = nullptr;
    U_curbre(in, &n, &P, &p, &m, &U);
    const bool rational = U_iscurr(in) != 0;
    if (rational) tol = homogeneous_tolerance(in, tol);
    const double ptol = o.cto * std::fabs(U[m] - U[0]);
    if (out != in && U_curchk(out, n, p, m, o.name, stack)) return 1;

    LocalStack local;
    RemovalTable t{};
    t.bound = S_getr1d(m, local);
    t.mult = t.bound ? S_geti1d(m, local) : nullptr;
    t.err = t.mult ? S_getr1d(m, local) : nullptr;
    ControlPoint *chain = t.err ? S_getc1d(2 * p, local) : nullptr;
    if (!chain) return 1;
    // The chains, the selection tree and the window (6p + 16 entries cover
    // the window knots, the end knots put around them and their points).
    const long slots = 6 * p + 16;
    Chains c{};
    BoundTree tree{};
    Window w;
    c.knot_next = S_geti1d(m, local);
    c.point_next = c.knot_next ? S_geti1d(n, local) : nullptr;
    c.knots.tree = c.point_next ? S_geti1d(m + 1, local) : nullptr;
    c.points.tree = c.knots.tree ? S_geti1d(n + 1, local) : nullptr;
    long leaves = 1;
    while (leaves < m + 1) leaves *= 2;
    tree.node = c.points.tree ? S_getr1d(2 * leaves, local) : nullptr;
    w.U = tree.node ? S_getr1d(slots, local) : nullptr;
    w.knot_id = w.U ? S_geti1d(slots, local) : nullptr;
    w.P = w.knot_id ? S_getc1d(slots, local) : nullptr;
    w.point_id = w.P ? S_geti1d(slots, local) : nullptr;
    w.err = w.point_id ? S_getr1d(slots, local) : nullptr;
    w.trial = w.err ? S_getr1d(slots, local) : nullptr;
    if (!w.trial) return 1;
    FactorScratch sc{};
    double *F = nullptr;
    if (!o.simple && !allocate_factors(p, local, &sc, &F)) return 1;
    if (out != in && U_curcop(in, out, stack)) return 1;

    const long n_in = n;
    c.V = out->knt->U;
    c.Pw = out->pol->Pw;
    {
        const Row<ControlPoint> line{c.Pw};
        first_runs(t, c.V, n, p, m, [&](long r, long s) {
            return removal_bound(c.V, line, p, r, s, chain);
        });
    }
    std::fill(t.err, t.err + m + 1, 0.0);
    for (long e = 0; e <= m; ++e) c.knot_next[e] = e < m ? e + 1 : -1;
    for (long e = 0; e <= n; ++e) c.point_next[e] = e < n ? e + 1 : -1;
    long knot_head = 0, point_head = 0;
    c.knots.init(m + 1);
    c.points.init(n + 1);
    tree.init(m + 1);
    for (long e = 0; e <= m; ++e) tree.set_leaf(e, t.bound[e]);
    tree.build();

    const Row<ControlPoint> line{w.P};
    KnotVector window_knots{};
    while (n > p) {
        const long id = tree.best();
        if (id < 0) break;
        const long s = t.mult[id];
        const double B = t.bound[id];
        const long R = c.knots.position(id);
        const auto refuse = [&] {
            t.bound[id] = kNotRemovable;
            tree.set(id, kNotRemovable);
        };
        gather(c, t, R, n, m, p, w);
        const long r = w.local(R);
        if (end_protected(o.end_type, o.end_count, p, n, R) ||
            held_by_parameters(o, w.U, p, n, R, s, w.lead - w.lo)) {
            refuse();
            continue;
        }
        const RemovalWindow rw = removal_window(w.U, p, r, s);
        if (!o.simple) {
            window_knots.m = w.m;
            window_knots.U = w.U;
            removal_factors(&window_knots, p, rw, ptol, sc, F);
        }
        if (!spans_within(w.U, w.err, w.trial, rw, F, B, tol)) {
            refuse();
            continue;
        }
        commit_spans(w.U, w.err, w.trial, rw);
        const RemovalPass rp = removal_chain(w.U, line, p, r, s, chain);
        if (rational && !chain_weights_allowed(rp, chain)) {
            refuse();
            continue;
        }
        removal_store(rp, line, rw.a, chain);
        // Back into the chains: the committed span errors, the rewritten
        // control points; then the knot copy and one control point leave.
        for (long x = rw.f; x <= rw.f + rw.width; ++x)
            if (w.U[x] < w.U[x + 1]) t.err[w.knot_id[x]] = w.err[x];
        for (long x = rp.first, y = rp.last; y - x > 0; ++x, --y) {
            c.Pw[w.point_id[x]] = w.P[x];
            c.Pw[w.point_id[y]] = w.P[y];
        }
        const long before = w.knot_id[r - 1];
        t.err[before] = std::max(t.err[before], t.err[id]);
        if (s > 1) t.mult[before] = s - 1;
        t.bound[id] = kNoBound;
        t.mult[id] = 0;
        tree.set(id, kNoBound);
        unlink(c.knot_next, c.knots, &knot_head, id, before);
        const long fout = (2 * R - s - p) / 2;
        const long lf = w.local(fout);
        unlink(c.point_next, c.points, &point_head, w.point_id[lf],
               fout > 0 ? w.point_id[lf - 1] : -1);
        // The window follows: knot r and point fout leave it.
        for (long x = r; x < w.m; ++x) {
            w.U[x] = w.U[x + 1];
            w.knot_id[x] = w.knot_id[x + 1];
        }
        --w.m;
        for (long x = lf; x < w.local(w.phi); ++x) {
            w.P[x] = w.P[x + 1];
            w.point_id[x] = w.point_id[x + 1];
        }
        --n;
        --m;
        // The bounds this removal made stale, in the new indexing: the
        // run ends of max(p+1, R-p)..min(n, R+p-s) not marked.
        const long lo = std::max(static_cast<long>(p) + 1, R - p);
        const long hi = std::min(n, R + p - s);
        for (long g = lo; g <= hi; ++g) {
            const long x = w.local(g);
            const long e = w.knot_id[x];
            if (!(w.U[x] != w.U[x + 1]) || t.bound[e] == kNotRemovable || t.mult[e] < 1)
                continue;
            t.bound[e] = removal_bound(w.U, line, p, x, t.mult[e], chain);
            tree.set(e, t.bound[e]);
        }
    }
    if (n == n_in) return 0;
    // Pack the survivors once, in order (an entry never moves up).
    long k = 0;
    for (long e = knot_head; e >= 0; e = c.knot_next[e]) c.V[k++] = c.V[e];
    k = 0;
    for (long e = point_head; e >= 0; e = c.point_next[e]) c.Pw[k++] = c.Pw[e];
    U_defcur(out, n, p, m);
    return U_curcmp(out, stack);
}

}  // namespace

extern "C" {

short N_toocra(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOCRA";
    return remove_all(in, tol, out, stack, o);
}

short N_toocrr(Curve *in, double tol, Curve *out, AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOCRR";
    o.simple = true;
    return remove_all(in, tol, out, stack, o);
}

short N_toocrd(Curve *in, double tol, short type, long count, Curve *out,
               AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOCRD";
    o.end_type = type;
    o.end_count = count;
    return remove_all(in, tol, out, stack, o);
}

short N_toocrc(Curve *in, double *t, long k, short *flags, double tol, Curve *out,
               AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOCRC";
    o.simple = true;
    o.t = t;
    o.flags = flags;
    o.k = k;
    return remove_all(in, tol, out, stack, o);
}

short N_toocac(Curve *in, double *t, long k, short *flags, double tol, Curve *out,
               AllocationStack *stack) {
    Switches o;
    o.name = "N_TOOCAC";
    o.cto = 1e-4;
    o.t = t;
    o.flags = flags;
    o.k = k;
    return remove_all(in, tol, out, stack, o);
}

}  // extern "C"
