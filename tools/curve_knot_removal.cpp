// Removal of every removable interior knot of a curve within a tolerance,
// greedily, the knot with the smallest removal bound first: with the
// refined bookkeeping of the deviation span by span (N_toocra), the simple
// additive one (N_toocrr), protected end zones (N_toocrd), or windows kept
// clear of given parameters (N_toocrc, N_toocac). One engine serves all
// five; its steps are those of tools/removal_steps.h.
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
bool held_by_parameters(const Switches &o, const double *U, long p, long n, long r, long s) {
    if (o.k < 0) return false;
    const long a1 = std::max(p, r - p - 1);
    const long b1 = std::min(n + 1, r + p - s + 2);
    const long a2 = std::max(p, r - p);
    const long b2 = std::min(n + 1, r + p - s + 1);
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
    t.trial = t.err ? S_getr1d(m, local) : nullptr;
    ControlPoint *chain = t.trial ? S_getc1d(2 * p, local) : nullptr;
    if (!chain) return 1;
    FactorScratch sc{};
    double *F = nullptr;
    if (!o.simple && !allocate_factors(p, local, &sc, &F)) return 1;
    if (out != in && U_curcop(in, out, stack)) return 1;

    const long n_in = n;
    KnotVector *knots = out->knt;
    double *V = knots->U;
    const Row<ControlPoint> line{out->pol->Pw};
    const auto bound_of = [&](long r, long s) { return removal_bound(V, line, p, r, s, chain); };
    first_runs(t, V, n, p, m, bound_of);
    std::fill(t.err, t.err + m + 1, 0.0);
    std::fill(t.trial, t.trial + m + 1, 0.0);

    while (n > p) {
        const long r = select_knot(t, p, n);
        if (r < 0) break;
        const long s = t.mult[r];
        const double B = t.bound[r];
        if (end_protected(o.end_type, o.end_count, p, n, r) ||
            held_by_parameters(o, V, p, n, r, s)) {
            t.bound[r] = kNotRemovable;
            continue;
        }
        const RemovalWindow w = removal_window(V, p, r, s);
        if (!o.simple) removal_factors(knots, p, w, ptol, sc, F);
        if (!spans_within(V, t.err, t.trial, w, F, B, tol)) {
            t.bound[r] = kNotRemovable;
            continue;
        }
        commit_spans(V, t.err, t.trial, w);
        const RemovalPass rp = removal_chain(V, line, p, r, s, chain);
        if (rational && !chain_weights_allowed(rp, chain)) {
            t.bound[r] = kNotRemovable;
            continue;
        }
        removal_store(rp, line, w.a, chain);
        shift_errors(t.err, r, m);
        shift_marks(t, r, s, m);
        removal_delete_knot(V, r, m, 0);
        removal_compact(line, n, r, s, p, 1);
        --n;
        --m;
        U_defcur(out, n, p, m);
        refresh_window(t, V, p, n, r, s, bound_of);
    }
    if (n < n_in) return U_curcmp(out, stack);
    return 0;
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
